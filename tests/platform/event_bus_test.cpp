// The typed event bus.
#include "platform/event_bus.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelvane::platform {
namespace {

struct Progress {
    float progress;
};
// An event needs no data; its type alone selects the listeners.
struct Restart {};

TEST(EventBus, DeliversToListenersOfTheTypeInOrder) {
    EventBus bus;
    std::vector<std::string> seen;
    // The returned subscriptions are held in variables because dropping one ends its listening.
    auto a = bus.listen<Progress>(
        [&](const Progress& p) { seen.push_back("a" + std::to_string(int(p.progress * 10))); });
    auto b = bus.listen<Progress>([&](const Progress&) { seen.push_back("b"); });
    auto r = bus.listen<Restart>([&](const Restart&) { seen.push_back("r"); });
    bus.trigger(Progress{0.5f});
    // 0.5 * 10 gives "a5"; the Restart listener adds nothing, as its type was not triggered.
    EXPECT_EQ(seen, (std::vector<std::string>{"a5", "b"}));
}

TEST(EventBus, StoppingDuringDeliveryTakesEffectAtOnce) {
    EventBus bus;
    int calls = 0;
    // Declared ahead of the first listener, whose callback captures it by reference before it is
    // filled in.
    Subscription second;
    auto first = bus.listen<Restart>([&](const Restart&) {
        ++calls;
        second.reset();  // the next listener must not be called any more
    });
    second = bus.listen<Restart>([&](const Restart&) { calls += 100; });
    bus.trigger(Restart{});
    // A count of 101 would mean the second listener was still called after its reset.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(bus.listenerCount<Restart>(), 1u);
}

TEST(EventBus, SubscriptionStopsListeningWhenDestroyed) {
    EventBus bus;
    int calls = 0;
    {
        auto s = bus.listen<Restart>([&](const Restart&) { ++calls; });
        bus.trigger(Restart{});
    }
    // The subscription's scope has ended, so this trigger must leave the count at 1.
    bus.trigger(Restart{});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(bus.listenerCount<Restart>(), 0u);
}

}  // namespace
}  // namespace zelvane::platform
