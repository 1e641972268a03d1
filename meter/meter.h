#ifndef VORKELL_METER_H
#define VORKELL_METER_H

class Vorkell;

// A new[] copy of text ("" for none): every meter keeps its own strings.
char *copyText(const char *text);

// One horizontal strip of the window: a title at its left, an optional
// legend line above it and a bar or row of bits.  The base draws nothing.
class Meter {
public:
  Meter(Vorkell *parent, const char *title = "", const char *legend = "",
        int docaptions = 0, int dolegends = 0, int dousedlegends = 0);
  virtual ~Meter();

  virtual const char *name() const { return "Meter"; }
  virtual void checkevent() = 0;
  virtual void draw() = 0;
  virtual void checkResources();

  // The keys besides the colours that meters read, each the meter's prefix
  // and a suffix: "cpu" gives cpuPriority, cpuDecay, cpuGraph and
  // cpuUsedFormat.  A meter names those it reads.
  enum CommonKey : unsigned {
    PRIORITY = 1,
    DECAY = 2,
    GRAPH = 4,
    USEDFORMAT = 8,
    ALLKEYS = PRIORITY | DECAY | GRAPH | USEDFORMAT
  };

  void resize(int x, int y, int width, int height);

  void title(const char *text);
  void legend(const char *text);
  const char *title() const { return title_; }
  const char *legend() const { return legend_; }

  void docaptions(int val) { docaptions_ = val; }
  void dolegends(int val) { dolegends_ = val; }
  void dousedlegends(int val) { dousedlegends_ = val; }

  int x() const { return x_; }
  int y() const { return y_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int priority() const { return priority_; }
  int counter() const { return counter_; }

protected:
  Vorkell *parent_;
  int x_, y_, width_, height_;
  int docaptions_, dolegends_, dousedlegends_;
  int priority_, counter_;
  char *title_, *legend_;
  unsigned long labelcolor_;

  // Reads the common keys of keys under prefix, in the order of CommonKey,
  // and hands each value to takeCommonResource.
  void checkCommonResources(const char *prefix, unsigned keys);
  // Takes one common key's value; each drawing family takes those it has
  // settings for and passes the rest on to its base.
  virtual void takeCommonResource(CommonKey key, const char *value);
  // The pixels of the colours that keys name, allocated in their order.
  void allocColors(const char *const *keys, int n, unsigned long *pixels);

private:
  friend class Vorkell; // the sampling loop keeps priority_ and counter_
  Meter(const Meter &) = delete;
  Meter &operator=(const Meter &) = delete;
};

#endif
