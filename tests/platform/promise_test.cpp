// The promise facility: settlement, chaining, errors, all and sequence.
#include "platform/promise.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log.h"

namespace zelvane::platform {
namespace {

// Nothing is queued for later: on a pending promise the continuation runs inside resolve, on a
// settled one inside then. Code around either call must expect the callback to have run when it
// returns.
TEST(Promise, ContinuationsRunSynchronouslyAtSettlementOrAtOnceWhenAlreadySettled) {
    Promise<int> p;
    std::vector<int> seen;
    p.then([&](int v) { seen.push_back(v); });
    EXPECT_TRUE(seen.empty());
    p.resolve(7);
    EXPECT_EQ(seen, std::vector<int>{7});
    p.then([&](int v) { seen.push_back(v * 2); });
    EXPECT_EQ(seen, (std::vector<int>{7, 14}));

    bool ran = false;
    Promise<void>::resolved().then([&] { ran = true; });
    EXPECT_TRUE(ran);
}

// 41 becomes 42 in the first step. The second step returns a promise, so the third waits for that
// promise's string and is not called with the promise itself.
TEST(Promise, ThenChainsValuesAndWaitsForReturnedPromises) {
    Promise<int> first;
    Promise<std::string> inner;
    std::string result;
    first.then([](int v) { return v + 1; })
        .then([&](int v) {
            EXPECT_EQ(v, 42);
            // Returns a copy of the handle. Copies share one state, which is why resolving inner
            // further down sets off the last step.
            return inner;
        })
        .then([&](const std::string& s) { result = s; });
    first.resolve(41);
    EXPECT_EQ(result, "");
    inner.resolve("done");
    EXPECT_EQ(result, "done");
}

// The promise made by then takes over the rejection of p, so a catchError on the far end of the
// chain is enough. Being handled, the error is not logged.
TEST(Promise, RejectionSkipsThenAndReachesCatch) {
    LogCapture logs;
    std::string caught;
    bool thenRan = false;
    Promise<int> p;
    p.then([&](int) { thenRan = true; }).catchError([&](const Error& e) {
        caught = errorMessage(e);
    });
    p.reject("Empty asset x");
    EXPECT_FALSE(thenRan);
    EXPECT_EQ(caught, "Empty asset x");
    EXPECT_EQ(logs.count(LogLevel::Error), 0);
}

TEST(Promise, AThrowingContinuationRejectsTheNextPromise) {
    std::string caught;
    Promise<void>::resolved()
        .then([]() -> int { throw std::runtime_error("boom"); })
        .catchError([&](const Error& e) { caught = errorMessage(e); });
    EXPECT_EQ(caught, "boom");
}

TEST(Promise, CatchResolvesItsPromiseSoTheChainGoesOn) {
    int after = 0;
    Promise<int>::rejected("bad").catchError([](const Error&) {}).then([&](int v) {
        after = v + 1;
    });
    EXPECT_EQ(after, 1);  // T{} after a handled error
}

// Both p and chained end up rejected with the same error, yet one entry is logged. The count is
// read after the inner scope closes because the report waits for the handles to go.
TEST(Promise, UnhandledRejectionIsLoggedOnceWhenTheLastHandleGoes) {
    LogCapture logs;
    {
        Promise<int> p;
        auto chained = p.then([](int v) { return v; });
        p.reject("lost");
    }
    EXPECT_EQ(logs.count(LogLevel::Error), 1);
    EXPECT_TRUE(logs.contains(LogLevel::Error, "lost"));

    logs.clear();
    {
        Promise<int>::rejected("seen").catchError([](const Error&) {});
    }
    EXPECT_EQ(logs.count(LogLevel::Error), 0);
}

// A second settlement throws and leaves the first result standing.
TEST(Promise, SettlingTwiceIsAProgrammingError) {
    Promise<void> p;
    p.resolve();
    EXPECT_THROW(p.resolve(), std::logic_error);
    EXPECT_THROW(p.reject("late"), std::logic_error);
    EXPECT_TRUE(p.isResolved());
}

TEST(Promise, AllResolvesInOrderOrRejectsWithTheFirstRejection) {
    Promise<int> a, b;
    std::vector<int> values;
    all(std::vector<Promise<int>>{a, b}).then([&](const std::vector<int>& v) { values = v; });
    // b settles before a, but the values come out in list order, {1, 2}.
    b.resolve(2);
    EXPECT_TRUE(values.empty());
    a.resolve(1);
    EXPECT_EQ(values, (std::vector<int>{1, 2}));

    Promise<void> c, d;
    std::string caught;
    all(std::vector<Promise<void>>{c, d}).catchError([&](const Error& e) {
        caught = errorMessage(e);
    });
    d.reject("first");
    c.resolve();
    EXPECT_EQ(caught, "first");

    bool emptyDone = false;
    // An empty list has nothing to wait for and must resolve at once, or the promise would stay
    // pending for good.
    all(std::vector<Promise<void>>{}).then([&] { emptyDone = true; });
    EXPECT_TRUE(emptyDone);
}

// Steps are functions, not promises, so a step's work does not begin until the one before it has
// resolved. "b" rejects, so "c" is never called and the rejection becomes that of done.
TEST(Promise, SequenceRunsStepsOneAfterTheOtherAndStopsAtARejection) {
    std::vector<std::string> trace;
    Promise<void> gate;
    Promise<void> done = sequence({
        [&] {
            trace.push_back("a");
            return gate;
        },
        [&] {
            trace.push_back("b");
            return Promise<void>::rejected("stop");
        },
        [&] {
            trace.push_back("c");
            return Promise<void>::resolved();
        },
    });
    std::string caught;
    done.catchError([&](const Error& e) { caught = errorMessage(e); });
    EXPECT_EQ(trace, std::vector<std::string>{"a"});
    gate.resolve();
    EXPECT_EQ(trace, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(caught, "stop");
}

}  // namespace
}  // namespace zelvane::platform

namespace zelvane::platform {
namespace {

// The token lives in the continuation's capture, so the weak pointer expires only if the
// continuation is freed along with the promise that never settled.
TEST(Promise, APendingPromiseWithContinuationsIsFreedWithItsLastHandle) {
    std::weak_ptr<int> watch;
    {
        auto token = std::make_shared<int>(1);
        watch = token;
        Promise<int> never;
        never.then([token](int) {}).catchError([](const Error&) {});
    }
    EXPECT_TRUE(watch.expired());  // no cycle through the promise's own continuations
}

}  // namespace
}  // namespace zelvane::platform
