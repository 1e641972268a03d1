/*
 * Checks a doubly linked list of untyped element pointers, and its typed form, by comparing
 * element addresses rather than values. Tests change a list and then pass it to contents(), which
 * walks the links both ways, so a broken back link shows up even when the forward order is right.
 * TwoChainList gives the two directions different elements to reveal which way a lookup walked.
 * The file tests write a list with savedRecords(), look at or shorten its bytes through
 * fileBytes(), restore them into a new list and release the copies with freeAll().
 */
#include "util/llist.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Reads both link chains and checks that they agree with each other and
// with the count, then returns the elements from head to tail.
std::vector<void *> contents(const LList &list) {
  // The expectations here do not stop the caller: a mismatch is recorded and the forward chain is
  // still returned, so the test's own comparison also runs.
  std::vector<void *> forward, backward;
  const LList::LNode *head = list.head();
  const LList::LNode *tail = list.tail();
  EXPECT_EQ(head == nullptr, list.size() == 0);
  EXPECT_EQ(tail == nullptr, list.size() == 0);
  if (head != nullptr) {
    EXPECT_EQ(head->prev_, nullptr);
    EXPECT_EQ(tail->next_, nullptr);
  }
  for (const LList::LNode *n = head; n != nullptr; n = n->next_)
    forward.push_back(n->data_);
  // Each element goes in at the front, so a walk from the tail yields head-to-tail order and can
  // be compared directly with the forward chain.
  for (const LList::LNode *n = tail; n != nullptr; n = n->prev_)
    backward.insert(backward.begin(), n->data_);
  EXPECT_EQ(forward, backward);
  EXPECT_EQ((int)forward.size(), list.size());
  return forward;
}

// The casts give pointers of different types one common form. With no arguments the result is an
// empty vector, which stands for an empty list.
template <class... T> std::vector<void *> ptrs(T *...p) { return {(void *)p...}; }

// The list passes the stored element first and the key second; zero means a match and a negative
// result means the element is smaller. Plain subtraction would overflow for ints far apart, so
// keep the test values small.
int ascending(void *element, void *key) { return *(int *)element - *(int *)key; }

// A list whose forward chain (from the head) and backward chain (from the
// tail) hold different elements, so the element a positional lookup
// returns tells from which end it walked and how far.
class TwoChainList : public LList {
public:
  explicit TwoChainList(int n) {
    for (int i = 1; i <= n; i++) {
      fromHead_.push_back("head " + std::to_string(i));
      fromTail_.push_back("tail " + std::to_string(i));
    }
    // Addresses are taken only after both vectors are full, because a push_back that reallocates
    // would move the strings and leave the lists with dangling pointers.
    for (int i = 0; i < n; i++) {
      forward_.push(&fromHead_[i]);
      backward_.push(&fromTail_[i]);
    }
    // This object makes no nodes of its own: it borrows the head of one list and the tail of the
    // other, and needs the matching count for findn() to choose an end.
    head_ = forward_.head_;
    tail_ = backward_.tail_;
    count_ = n;
  }
  // The borrowed nodes belong to forward_ and backward_, which are destroyed before the LList
  // base. Clearing the ends leaves the base destructor nothing of theirs to reach.
  ~TwoChainList() override { head_ = tail_ = nullptr; count_ = 0; }

  std::string at(int n) {
    void *p = findn(n);
    return p == nullptr ? "null" : *(std::string *)p;
  }

private:
  std::vector<std::string> fromHead_, fromTail_;
  struct Plain : LList { // opens the chain ends to the list above
    using LList::head_;
    using LList::tail_;
  } forward_, backward_;
};

TEST(LList, PositionalLookupWalksFromTheNearerEnd) {
  for (int count = 1; count <= 6; count++) {
    TwoChainList list(count);
    for (int n = 1; n <= count; n++) {
      // Integer division sets the border. With count 5, 5 / 2 is 2, so positions 1 and 2 come from
      // the head and 3 to 5 from the tail; with count 1 the border is 0 and the single element
      // comes from the tail.
      std::string expected = (n > count / 2 ? "tail " : "head ") + std::to_string(n);
      EXPECT_EQ(list.at(n), expected) << "count " << count << ", position " << n;
    }
  }
}

TEST(LList, PositionalLookupOnListsOfOneToSix) {
  int values[6] = {10, 20, 30, 40, 50, 60};
  for (int count = 0; count <= 6; count++) {
    LList list;
    for (int i = 0; i < count; i++)
      list.push(&values[i]);
    for (int n = 1; n <= count; n++) {
      EXPECT_EQ(list.findn(n), &values[n - 1]) << "count " << count << ", position " << n;
      EXPECT_EQ(list.findnnode(n)->data_, &values[n - 1]);
    }
    // Positions start at 1, and one outside the list gives null instead of the nearest element.
    // With count 0 the loop above does not run and these checks are the whole round.
    EXPECT_EQ(list.findn(0), nullptr) << "count " << count;
    EXPECT_EQ(list.findn(-1), nullptr) << "count " << count;
    EXPECT_EQ(list.findn(count + 1), nullptr) << "count " << count;
    EXPECT_EQ(list.findnnode(count + 1), nullptr) << "count " << count;
  }
}

TEST(LList, PushPopOrder) {
  int a = 1, b = 2, c = 3;
  LList list;
  EXPECT_EQ(list.pop(), nullptr);
  EXPECT_EQ(list.push(&a), 1);
  list.push(&b);
  list.push(&c);
  EXPECT_EQ(contents(list), ptrs(&a, &b, &c));

  EXPECT_EQ(list.pop(), &c);
  EXPECT_EQ(list.findn(1), &a);
  EXPECT_EQ(contents(list), ptrs(&a, &b));

  EXPECT_EQ(list.pop(), &b);
  EXPECT_EQ(list.pop(), &a);
  EXPECT_EQ(contents(list), ptrs());
  EXPECT_EQ(list.pop(), nullptr);

  // The emptied list takes new elements normally.
  list.push(&c);
  EXPECT_EQ(contents(list), ptrs(&c));
}

TEST(LList, OrderedInsertionKeepsAscendingOrder) {
  int v[] = {5, 1, 4, 1, 3, 9, 2, 6};
  LList list(ascending);
  for (int &x : v)
    EXPECT_EQ(list.insert(&x, &x), 1);
  std::vector<int> got;
  for (void *p : contents(list))
    got.push_back(*(int *)p);
  // Values cannot tell the two 1s apart, so the checks by address below settle their order: v[3]
  // was inserted after v[1].
  EXPECT_EQ(got, (std::vector<int>{1, 1, 2, 3, 4, 5, 6, 9}));
  // Of the two 1s the later insertion stands first.
  EXPECT_EQ(list.findn(1), &v[3]);
  EXPECT_EQ(list.findn(2), &v[1]);
}

TEST(LList, OrderedInsertionPlacesEqualElementsBehindTheNewOne) {
  int first = 10, middle = 20, last = 30;
  LList list(ascending);
  list.insert(&first, &first);
  list.insert(&middle, &middle);
  list.insert(&last, &last);

  // The four new values cover a tie at the head, a tie in the middle, a new tail and a new head,
  // each of which changes different links.
  int equalFirst = 10, equalMiddle = 20, beyond = 40, below = 5;
  list.insert(&equalFirst, &equalFirst);
  EXPECT_EQ(contents(list), ptrs(&equalFirst, &first, &middle, &last));
  list.insert(&equalMiddle, &equalMiddle);
  EXPECT_EQ(contents(list), ptrs(&equalFirst, &first, &equalMiddle, &middle, &last));
  list.insert(&beyond, &beyond);
  EXPECT_EQ(list.tail()->data_, &beyond);
  list.insert(&below, &below);
  EXPECT_EQ(contents(list),
            ptrs(&below, &equalFirst, &first, &equalMiddle, &middle, &last, &beyond));
}

TEST(LList, RemoveAndIndexByPointer) {
  // absent holds the same value as b, so a lookup that compared values would wrongly find it.
  int a = 1, b = 2, c = 3, absent = 2;
  LList list;
  list.push(&a);
  list.push(&b);
  list.push(&c);
  list.push(&a);

  EXPECT_EQ(list.index(&absent), 0) << "equal value, different element";
  list.remove(&absent);
  EXPECT_EQ(contents(list), ptrs(&a, &b, &c, &a));

  EXPECT_EQ(list.index(&a), 1);
  EXPECT_EQ(list.index(&c), 3);
  // a is in the list twice, and one call takes out only the occurrence nearest the head: a, b, c,
  // a becomes b, c, a.
  list.remove(&a);
  EXPECT_EQ(contents(list), ptrs(&b, &c, &a));
  EXPECT_EQ(list.index(&a), 3);
  list.remove(&a);
  EXPECT_EQ(contents(list), ptrs(&b, &c));
  list.remove(&b);
  list.remove(&c);
  EXPECT_EQ(contents(list), ptrs());
  list.remove(&c);
  EXPECT_EQ(list.index(&c), 0);
}

TEST(LList, FindUsesTheComparison) {
  int a = 1, b = 2, b2 = 2, c = 3;
  LList list(ascending);
  // The key is a separate int that is never in the list, so only the comparison function can match
  // it. Of the equal b and b2, the one nearer the head is returned.
  int key = 2;
  EXPECT_EQ(list.find(&key), nullptr);

  list.push(&a);
  list.push(&b);
  list.push(&b2);
  list.push(&c);
  EXPECT_EQ(list.find(&key), &b);
  EXPECT_EQ(list.findnode(&key)->data_, &b);
}

TEST(LList, DeleteNode) {
  int a = 1, b = 2, c = 3;
  LList list;
  EXPECT_EQ(list.deletenode(nullptr), nullptr);
  list.push(&a);
  list.push(&b);
  list.push(&c);
  EXPECT_EQ(list.deletenode(nullptr), nullptr);
  EXPECT_EQ(list.deletenode(list.findnnode(2)), &b);
  EXPECT_EQ(contents(list), ptrs(&a, &c));
  EXPECT_EQ(list.deletenode(list.head()), &a);
  // By now c is the only node, both head and tail, so this deletion must clear both ends.
  EXPECT_EQ(list.deletenode(list.tail()), &c);
  EXPECT_EQ(contents(list), ptrs());
}

// The fields fill 4 + 12 = 16 bytes without padding, and initialisation zeroes the unused end of
// name, so whole records can be compared with memcmp.
struct Record {
  int32_t id;
  char name[12];
};

// Returns the file positioned at its start, and the caller must close it. The list holds pointers
// into records only for the length of this call.
FILE *savedRecords(const std::vector<Record> &records) {
  LList list;
  for (const Record &r : records)
    list.push((void *)&r);
  FILE *file = tmpfile();
  list.save(sizeof(Record), file);
  rewind(file);
  return file;
}

std::vector<unsigned char> fileBytes(FILE *file) {
  std::vector<unsigned char> bytes;
  rewind(file);
  // An int keeps a 0xFF byte apart from EOF; the record with id -1 contains such bytes.
  int ch;
  while ((ch = fgetc(file)) != EOF)
    bytes.push_back((unsigned char)ch);
  rewind(file);
  return bytes;
}

// Restored blocks belong to the caller.
void freeAll(LList &list, size_t keep) {
  // Popping works from the tail, so the first keep elements stay and are not freed.
  while ((size_t)list.size() > keep)
    free(list.pop());
}

TEST(LList, SaveWritesCountInHostOrderThenTheRecords) {
  std::vector<Record> records = {{7, "seven"}, {-1, "minus one"}, {300, "3 hundred"}};
  FILE *file = savedRecords(records);
  std::vector<unsigned char> bytes = fileBytes(file);
  fclose(file);

  // Three records make 4 + 3 * 16 = 52 bytes. A wrong size must end the test here, since the
  // copies and comparisons below read up to that length.
  ASSERT_EQ(bytes.size(), 4 + records.size() * sizeof(Record));
  int32_t count;
  memcpy(&count, bytes.data(), 4);
  EXPECT_EQ(count, 3);
  for (size_t i = 0; i < records.size(); i++)
    EXPECT_EQ(memcmp(bytes.data() + 4 + i * sizeof(Record), &records[i], sizeof(Record)), 0)
        << "record " << i;
}

TEST(LList, RestoreAppendsCopiesBehindExistingElements) {
  std::vector<Record> records = {{1, "one"}, {2, "two"}, {3, "three"}};
  FILE *file = savedRecords(records);

  int existing = 42;
  LList list;
  list.push(&existing);
  EXPECT_EQ(list.restore(sizeof(Record), file), 1);
  fclose(file);

  std::vector<void *> got = contents(list);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], &existing);
  for (size_t i = 0; i < records.size(); i++) {
    EXPECT_NE(got[i + 1], (void *)&records[i]) << "a copy, not the saved element";
    EXPECT_EQ(memcmp(got[i + 1], &records[i], sizeof(Record)), 0) << "record " << i;
  }
  // The first element is a local variable and must not reach free(), so one element is kept.
  freeAll(list, 1);
}

TEST(LList, RestoreOfAnEmptyOrNegativeCount) {
  for (int32_t count : {0, -5}) {
    FILE *file = tmpfile();
    fwrite(&count, 4, 1, file);
    rewind(file);
    LList list;
    // The file holds just the four count bytes. Success therefore shows that a count of zero or
    // less makes restore() read no record at all.
    EXPECT_EQ(list.restore(8, file), 1) << "count " << count;
    EXPECT_EQ(list.size(), 0) << "count " << count;
    fclose(file);
  }
}

TEST(LList, RestoreOfATruncatedFileKeepsTheWholeRecordsAndFails) {
  std::vector<Record> records = {{1, "one"}, {2, "two"}, {3, "three"}};
  FILE *full = savedRecords(records);
  std::vector<unsigned char> bytes = fileBytes(full);
  fclose(full);

  // Pairs a file length with the number of complete records in it. The full file is 52 bytes:
  // cutting at 4 + 16 + 5 = 25 leaves one whole record, and cutting at 51 leaves two.
  struct Cut {
    size_t length;
    size_t restored;
  };
  const Cut cuts[] = {
      {0, 0},                              // nothing at all
      {2, 0},                              // half a count
      {4, 0},                              // count but no record
      {4 + sizeof(Record) + 5, 1},         // second record cut short
      {4 + 3 * sizeof(Record) - 1, 2},     // last byte missing
  };
  for (const Cut &cut : cuts) {
    FILE *file = tmpfile();
    fwrite(bytes.data(), 1, cut.length, file);
    rewind(file);
    LList list;
    EXPECT_EQ(list.restore(sizeof(Record), file), 0) << cut.length << " bytes";
    // Beyond the number of elements, this checks that a failed restore leaves links and count in
    // agreement, with no half-read record linked in.
    std::vector<void *> got = contents(list);
    ASSERT_EQ(got.size(), cut.restored) << cut.length << " bytes";
    for (size_t i = 0; i < got.size(); i++)
      EXPECT_EQ(memcmp(got[i], &records[i], sizeof(Record)), 0);
    freeAll(list, 0);
    fclose(file);
  }
}

TEST(PLList, TypedFormKeepsItsElementType) {
  int a = 1, b = 2, c = 3;
  PLList<int *> list(ascending);
  list.push(&b);
  list.insert(&a, &a);
  list.insert(&c, &c);
  // The assignment has no cast, so it compiles only while findn() returns the element type; a void
  // * would not convert to int *.
  int *first = list.findn(1);
  EXPECT_EQ(first, &a);
  EXPECT_EQ(list.index(&c), 3);
  int key = 2;
  EXPECT_EQ(list.find(&key), &b);
  EXPECT_EQ(list.pop(), &c);
  EXPECT_EQ(list.pop(), &b);
  EXPECT_EQ(list.pop(), &a);
  EXPECT_EQ(list.pop(), nullptr);
}

} // namespace
