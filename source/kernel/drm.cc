/*
 * Finds the graphics cards that report their load and reads them one at a time. In a reading,
 * presence and then power state are settled first, and either can end it before a counter is read;
 * load and video memory follow independently, so one may be missing while the other is reported.
 */
#include "source/kernel/drm.h"

#include "source/kernel/sysfstree.h"

bool cardAwake(std::string_view status) {
  status = sysfsWord(status);
  return status == "active" || status == "unsupported";
}

std::vector<std::string> listGpus(SysfsTree &tree) {
  std::vector<std::string> cards;
  for (const std::string &entry : tree.list("/class/drm")) {
    unsigned n;
    if (isNumbered(entry, "card", n) &&
        tree.exists("/class/drm/" + entry + "/device/gpu_busy_percent"))
      cards.push_back(entry);
  }
  return cards;
}

GpuReading readGpu(SysfsTree &tree, const std::string &card) {
  GpuReading g;
  g.card = card;
  std::string device = "/class/drm/" + card + "/device/";
  if (!tree.exists(device)) {
    g.present = false;
    return g;
  }
  // Without runtime power management there is no status file, and the card
  // is always on.
  std::string_view status;
  if (tree.read(device + "power/runtime_status", status) && !cardAwake(status)) {
    g.awake = false;
    return g;
  }
  uint64_t busy, used, total;
  if (tree.readCount(device + "gpu_busy_percent", busy)) {
    g.haveBusy = true;
    g.busyPercent = (double)(busy > 100 ? 100 : busy);
  }
  // Both sizes are needed, and the total must be above zero to be a scale. Use beyond the total is
  // cut to it.
  if (tree.readCount(device + "mem_info_vram_used", used) &&
      tree.readCount(device + "mem_info_vram_total", total) && total > 0) {
    g.haveVram = true;
    g.vramUsed = (double)(used > total ? total : used);
    g.vramTotal = (double)total;
  }
  return g;
}
