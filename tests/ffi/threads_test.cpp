// Many sessions on many threads at once: the one-time tables reached first
// from several threads, the default dictionary shared by atomically counted
// handles, and one session's copy-on-write while the others read theirs.
#include <atomic>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "host.h"

using namespace zvn_host;

namespace {

constexpr int THREADS = 8;
constexpr int ROUNDS = 40;

TEST(Threads, SessionsCreatedUsedAndFreedAtOnce) {
  std::latch start(THREADS);
  std::atomic<int> failures{0};
  std::vector<const char*> lists(THREADS, nullptr);
  auto fail = [&](bool bad) {
    if (bad) failures.fetch_add(1);
  };

  auto work = [&](int t) {
    start.arrive_and_wait();  // every thread reaches the one-time set-up together
    lists[t] = zvn_charset_list();
    for (int round = 0; round < ROUNDS; ++round) {
      Session reader = new_session(nullptr, round % 2);
      Session writer = preedit_session();
      fail(reader == nullptr || writer == nullptr);
      if (!reader || !writer) return;

      // The writer changes its words while the reader, and every other
      // thread's sessions, answer from the default dictionary.
      zvn_load_dictionary(writer.get(), "alpha beta", nullptr);
      if (round % 3 == 0) zvn_add_dictionary_words(writer.get(), "gamma", false);
      fail(after_backspace_on_text(writer.get()) != "tẽ");
      fail(after_backspace_on_text(reader.get()) != "tex");
      zvn_add_dictionary_words(writer.get(), "Text", false);
      fail(after_backspace_on_text(writer.get()) != "tex");

      fail(type_into_field(reader.get(), "", "chaof vieetj nhes") != "chào việt nhé");
      fail(std::string(zvn_charset_decode(reader.get(), "viqr", "Vie^.t")) != "Việt");
      ZvnSession* extra = zvn_session_new(R"({"input_method":"vni"})", 1);
      fail(type_into_field(extra, "", "a6") != "â");
      zvn_session_free(extra);
    }
  };

  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t) threads.emplace_back(work, t);
  for (std::thread& th : threads) th.join();

  EXPECT_EQ(failures.load(), 0);
  for (const char* list : lists) EXPECT_EQ(list, lists[0]);
  ASSERT_NE(lists[0], nullptr);
  EXPECT_STREQ(lists[0], zvn_charset_list());
}

}  // namespace
