/*
 * Declares a doubly linked list of void pointers and a template that gives it typed elements.
 * PLList adds no state: its methods cast and call the LList method of the same name, while node,
 * cursor and file operations are inherited unchanged.
 */
#ifndef VORKELL_LLIST_H
#define VORKELL_LLIST_H

#include <cstdio>

// A doubly linked list of untyped element pointers.  It never owns its
// elements: unlinking or destroying frees only the nodes.
class LList {
public:
  class LNode {
  public:
    explicit LNode(void *data) : data_(data), next_(nullptr), prev_(nullptr) {}
    void *data_;
    LNode *next_;
    LNode *prev_;
  };

  // Returns below, equal to or above zero as element sorts before, matches or sorts after key. The
  // second argument is a key, not another element.
  typedef int (*CompareFn)(void *element, void *key);

  // A list made this way has no comparison, so it must not be searched by key, nor insert used
  // once it holds elements.
  LList();
  explicit LList(CompareFn compare);
  virtual ~LList();

  // Adds at the tail, where pop takes from, while dequeue takes from the head: push with pop works
  // as a stack, push with dequeue as a queue.
  int push(void *data);
  int putontop(void *data);
  int insert(void *data, void *key);
  void *pop();
  void *dequeue();
  void remove(void *data);
  void *removematch(void *key);
  void *deletenode(LNode *node);

  void *find(void *key);
  LNode *findnode(void *key);
  void *findn(int n);
  LNode *findnnode(int n);
  int index(void *data);

  void setc(int n, int c);
  void *findc(int c);
  void incc(int c);
  void decc(int c);

  void kill() {}
  void save(int size, FILE *file);
  int restore(int size, FILE *file);

  int size() const { return count_; }
  LNode *head() const { return head_; }
  LNode *tail() const { return tail_; }

protected:
  int count_;
  LNode *head_;
  LNode *tail_;
  LNode *cursors_[4];
  CompareFn compare_;

private:
  void *unlink(LNode *node);
  // A copy would share the nodes, and both destructors would delete them.
  LList(const LList &) = delete;
  LList &operator=(const LList &) = delete;
};

// The typed form for pointer elements.
template <class T> class PLList : public LList {
public:
  PLList() {}
  explicit PLList(CompareFn compare) : LList(compare) {}
  ~PLList() override {}

  int push(T data) { return LList::push((void *)data); }
  int putontop(T data) { return LList::putontop((void *)data); }
  int insert(T data, void *key) { return LList::insert((void *)data, key); }
  T pop() { return (T)LList::pop(); }
  T dequeue() { return (T)LList::dequeue(); }
  void remove(T data) { LList::remove((void *)data); }
  T removematch(void *key) { return (T)LList::removematch(key); }
  T deletenode(LNode *node) { return (T)LList::deletenode(node); }
  T find(void *key) { return (T)LList::find(key); }
  T findn(int n) { return (T)LList::findn(n); }
  int index(T data) { return LList::index((void *)data); }
  T findc(int c) { return (T)LList::findc(c); }
};

#endif
