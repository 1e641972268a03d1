/*
 * Keeps a chain of nodes linked both ways, with a count and pointers to both ends. push and insert
 * hook nodes in; each removal goes through unlink, which mends the links, lowers the count and
 * deletes the node. insert and the lookups by key call compare_ on the elements, so it must be set
 * once the list is not empty.
 */
#include "util/llist.h"

#include <cstdint>
#include <cstdlib>

LList::LList() : LList(nullptr) {}

LList::LList(CompareFn compare)
    : count_(0), head_(nullptr), tail_(nullptr), compare_(compare) {}

LList::~LList() {
  while (tail_ != nullptr)
    unlink(tail_);
}

int LList::push(void *data) {
  LNode *node = new LNode(data);
  node->prev_ = tail_;
  if (tail_ != nullptr)
    tail_->next_ = node;
  else
    head_ = node;
  tail_ = node;
  count_++;
  return 1;
}

// The node goes ahead of the first element that does not compare below key, which keeps an
// ascending list ascending. An equal key lands in front: a 3 put into 1, 3, 5 precedes the old 3.
int LList::insert(void *data, void *key) {
  LNode *before = head_;
  while (before != nullptr && compare_(before->data_, key) < 0)
    before = before->next_;
  if (before == nullptr)
    return push(data);

  LNode *node = new LNode(data);
  node->prev_ = before->prev_;
  node->next_ = before;
  if (before->prev_ != nullptr)
    before->prev_->next_ = node;
  else
    head_ = node;
  before->prev_ = node;
  count_++;
  return 1;
}

void *LList::pop() { return tail_ == nullptr ? nullptr : unlink(tail_); }

void LList::remove(void *data) {
  for (LNode *node = head_; node != nullptr; node = node->next_)
    if (node->data_ == data) {
      // unlink deletes the node, so the loop must not step on from it; later duplicates stay.
      unlink(node);
      return;
    }
}

void *LList::deletenode(LNode *node) {
  if (node == nullptr || count_ == 0)
    return nullptr;
  return unlink(node);
}

void *LList::find(void *key) {
  LNode *node = findnode(key);
  return node == nullptr ? nullptr : node->data_;
}

LList::LNode *LList::findnode(void *key) {
  LNode *node = head_;
  while (node != nullptr && compare_(node->data_, key) != 0)
    node = node->next_;
  return node;
}

void *LList::findn(int n) {
  LNode *node = findnnode(n);
  return node == nullptr ? nullptr : node->data_;
}

// Walks from whichever end is nearer, so a lookup covers at most half the list.
LList::LNode *LList::findnnode(int n) {
  if (n < 1 || n > count_)
    return nullptr;
  LNode *node;
  // With 5 elements, n = 3 takes two steps back from the tail and n = 2 one step forward from the
  // head.
  if (n > count_ / 2) {
    node = tail_;
    for (int i = count_; i > n; i--)
      node = node->prev_;
  } else {
    node = head_;
    for (int i = 1; i < n; i++)
      node = node->next_;
  }
  return node;
}

int LList::index(void *data) {
  int position = 1;
  for (LNode *node = head_; node != nullptr; node = node->next_, position++)
    if (node->data_ == data)
      return position;
  return 0;
}

void LList::save(int size, FILE *file) {
  int32_t count = count_;
  fwrite(&count, sizeof(count), 1, file);
  for (LNode *node = head_; node != nullptr; node = node->next_)
    if (size > 0)
      fwrite(node->data_, size, 1, file);
}

// A file that ends early leaves the records read so far on the list and
// reports the failure; the record cut short is dropped.
int LList::restore(int size, FILE *file) {
  int32_t count = 0;
  if (size <= 0 || fread(&count, sizeof(count), 1, file) != 1)
    return 0;
  for (int32_t i = 0; i < count; i++) {
    void *block = malloc(size);
    if (block == nullptr)
      return 0;
    if (fread(block, size, 1, file) != 1) {
      free(block);
      return 0;
    }
    // The list never frees this malloc block, so whoever takes it off must.
    push(block);
  }
  return 1;
}

void *LList::unlink(LNode *node) {
  // A missing neighbour means the node is an end, so head_ or tail_ moves instead; removing the
  // last node leaves both null.
  if (node->prev_ != nullptr)
    node->prev_->next_ = node->next_;
  else
    head_ = node->next_;
  if (node->next_ != nullptr)
    node->next_->prev_ = node->prev_;
  else
    tail_ = node->prev_;
  count_--;
  void *data = node->data_;
  delete node;
  return data;
}
