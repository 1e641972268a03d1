#ifndef VORKELL_MEMMETER_H
#define VORKELL_MEMMETER_H

#include "meter/fieldmetergraph.h"

#include <iosfwd>
#include <vector>

// How physical memory divides into programs, buffers, page cache and free
// memory, in bytes, from /proc/meminfo; with /proc/memstat also shared
// memory as a field of its own.
class MemMeter : public FieldMeterGraph<double> {
public:
  // One wanted line of a kernel file.
  struct LineInfo {
    int lineNumber_;   // 1-based; -1 until the key is found
    const char *key_;  // what the line must begin with
    int keyLength_;
    double *target_;   // receives the line's value in bytes
  };

  explicit MemMeter(Vorkell *parent);
  // The same with given copies of the files; no memstat means the
  // four-field layout.
  MemMeter(Vorkell *parent, std::istream &meminfo, std::istream *memstat);
  ~MemMeter() override;

  const char *name() const override { return "MemMeter"; }
  void checkevent() override;
  void checkResources() override;

  // The records of wanted whose key begins a line of file, in file order,
  // each with its line number; the rest keep line number -1.
  static std::vector<LineInfo> findLines(const LineInfo *wanted, int count,
                                         const char *file);
  static std::vector<LineInfo> findLines(const LineInfo *wanted, int count,
                                         std::istream &in);
  // Stores the value of every recorded line into its target; a line whose
  // value cannot be read leaves its target as it was.
  static void getmemstat(const char *file, LineInfo *lines, int count);
  static void getmemstat(std::istream &in, LineInfo *lines, int count);

  void initLineInfo();
  void initLineInfo(std::istream &meminfo, std::istream *memstat);
  void getmeminfo();
  void getmeminfo(std::istream &meminfo, std::istream *memstat);

  int sharedShift() const { return sharedShift_; }

private:
  // The field count is settled before the base is built: the decaying bar
  // sizes its arrays once, at construction.
  MemMeter(Vorkell *parent, bool shared);

  // Latest values read, in bytes; the fields are computed from them, so a
  // value that could not be read keeps its last reading.
  enum { MEMTOTAL, MEMFREE, BUFFERS, CACHED, SHARED, VALUES };
  double values_[VALUES];

  int sharedShift_;
  LineInfo infos_[4];
  LineInfo msinfos_[1];
  std::vector<LineInfo> meminfoLines_;
  int meminfoLineCount_;
  std::vector<LineInfo> memstatLines_;
  int memstatLineCount_;

  void fillKeyTables();
  void computeFields();
};

// The colour keys it reads; the meter table gives their defaults.
inline constexpr char MEM_USED_COLOR[] = "memUsedColor";
inline constexpr char MEM_SHARED_COLOR[] = "memSharedColor";
inline constexpr char MEM_BUFFER_COLOR[] = "memBufferColor";
inline constexpr char MEM_CACHE_COLOR[] = "memCacheColor";
inline constexpr char MEM_FREE_COLOR[] = "memFreeColor";

#endif
