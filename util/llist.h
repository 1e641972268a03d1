/*
 * Declares a list of plain void pointers and a template over it that adds only casts, so the
 * linking code exists once for every element type. The typed methods hide the base ones rather
 * than override them: called through an LList reference, the untyped ones run, on the same nodes.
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

  // insert uses the sign, negative meaning that the element sorts before key; findnode looks only
  // for 0.
  typedef int (*CompareFn)(void *element, void *key);

  LList();
  explicit LList(CompareFn compare);
  virtual ~LList();

  int push(void *data);
  int insert(void *data, void *key);
  void *pop();
  void remove(void *data);
  void *deletenode(LNode *node);

  void *find(void *key);
  // The node still belongs to the list and is valid only until it is unlinked.
  LNode *findnode(void *key);
  void *findn(int n);
  LNode *findnnode(int n);
  int index(void *data);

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
  CompareFn compare_;

private:
  void *unlink(LNode *node);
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
  int insert(T data, void *key) { return LList::insert((void *)data, key); }
  T pop() { return (T)LList::pop(); }
  void remove(T data) { LList::remove((void *)data); }
  T deletenode(LNode *node) { return (T)LList::deletenode(node); }
  T find(void *key) { return (T)LList::find(key); }
  T findn(int n) { return (T)LList::findn(n); }
  int index(T data) { return LList::index((void *)data); }
};

#endif
