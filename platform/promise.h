// Single-threaded promises: a result that later resolves with a value or rejects with an error.
//
// Contract:
// - Continuations attached with then / catchError run synchronously when the promise settles,
//   or at once when it already has. Everything runs on the main thread.
// - A continuation that throws rejects the promise that then / catchError returned.
// - then(f): f may return nothing, a value, or a Promise (which is waited for).
// - A rejection that no continuation ever handled is written to the error log when the last
//   reference to it goes away.
// - Settling a promise twice is a programming error (std::logic_error).
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace zelvane::platform {

using Error = std::exception_ptr;

// The message of an error: what() of a std::exception, else a fixed text.
std::string errorMessage(const Error& e);
// An error carrying a message (a std::runtime_error).
Error makeError(std::string message);

template <class T>
class Promise;

namespace detail {

void reportUnhandledRejection(const Error& e);

struct Void {};
template <class T>
using Stored = std::conditional_t<std::is_void_v<T>, Void, T>;

template <class T>
struct Unwrap {
    using type = T;
    static constexpr bool isPromise = false;
};
template <class T>
struct Unwrap<Promise<T>> {
    using type = T;
    static constexpr bool isPromise = true;
};

enum class Status { Pending, Resolved, Rejected };

template <class T>
struct State {
    Status status = Status::Pending;
    std::optional<Stored<T>> value;
    Error error;
    bool handled = false;
    // Continuations get the state as an argument instead of holding it, so that a pending
    // promise that is never settled does not keep itself alive.
    std::vector<std::function<void(State&)>> continuations;

    ~State() {
        if (status == Status::Rejected && !handled) reportUnhandledRejection(error);
    }
    void settle() {
        auto run = std::move(continuations);
        continuations.clear();
        for (auto& c : run) c(*this);
    }
};

}  // namespace detail

template <class T>
class Promise {
    using State = detail::State<T>;
    using Status = detail::Status;

public:
    using Value = T;

    // A new pending promise.
    Promise() : s_(std::make_shared<State>()) {}

    template <class U = T, std::enable_if_t<!std::is_void_v<U>, int> = 0>
    static Promise resolved(U value) {
        Promise p;
        p.resolve(std::move(value));
        return p;
    }
    template <class U = T, std::enable_if_t<std::is_void_v<U>, int> = 0>
    static Promise resolved() {
        Promise p;
        p.resolve();
        return p;
    }
    static Promise rejected(Error e) {
        Promise p;
        p.reject(std::move(e));
        return p;
    }
    static Promise rejected(std::string message) { return rejected(makeError(std::move(message))); }

    bool isPending() const { return s_->status == Status::Pending; }
    bool isResolved() const { return s_->status == Status::Resolved; }
    bool isRejected() const { return s_->status == Status::Rejected; }
    // Two handles on the same promise.
    bool operator==(const Promise& o) const { return s_ == o.s_; }

    template <class U = T, std::enable_if_t<!std::is_void_v<U>, int> = 0>
    void resolve(U value) {
        checkPending("resolve");
        s_->value.emplace(std::move(value));
        s_->status = Status::Resolved;
        s_->settle();
    }
    template <class U = T, std::enable_if_t<std::is_void_v<U>, int> = 0>
    void resolve() {
        checkPending("resolve");
        s_->value.emplace();
        s_->status = Status::Resolved;
        s_->settle();
    }
    void reject(Error e) {
        checkPending("reject");
        s_->error = std::move(e);
        s_->status = Status::Rejected;
        s_->settle();
    }
    void reject(std::string message) { reject(makeError(std::move(message))); }

    // Runs f with the value once resolved (f takes no argument for Promise<void>).
    // A rejection skips f and passes on to the returned promise.
    template <class F>
    auto then(F f) {
        using R = decltype(call(f, std::declval<State&>()));
        using Out = typename detail::Unwrap<R>::type;
        Promise<Out> next;
        s_->handled = true;
        attach([next, f = std::move(f)](State& state) mutable {
            if (state.status == Status::Rejected) {
                next.reject(state.error);
                return;
            }
            try {
                if constexpr (detail::Unwrap<R>::isPromise) {
                    pipe(call(f, state), next);
                } else if constexpr (std::is_void_v<R>) {
                    call(f, state);
                    next.resolve();
                } else {
                    next.resolve(call(f, state));
                }
            } catch (...) {
                next.reject(std::current_exception());
            }
        });
        return next;
    }

    // Runs onRejected with the error if this promise rejects. The returned promise resolves
    // once the handler has run (with this promise's value, or T{} after an error); a handler
    // that throws rejects it instead.
    Promise catchError(std::function<void(const Error&)> onRejected) {
        Promise next;
        s_->handled = true;
        attach([next, onRejected = std::move(onRejected)](State& state) mutable {
            if (state.status == Status::Resolved) {
                if constexpr (std::is_void_v<T>)
                    next.resolve();
                else
                    next.resolve(*state.value);
                return;
            }
            try {
                onRejected(state.error);
                if constexpr (std::is_void_v<T>)
                    next.resolve();
                else
                    next.resolve(T{});
            } catch (...) {
                next.reject(std::current_exception());
            }
        });
        return next;
    }

private:
    template <class F>
    static decltype(auto) call(F& f, State& state) {
        if constexpr (std::is_void_v<T>)
            return f();
        else
            return f(*state.value);
    }

    // Settles `to` as `from` settles.
    template <class U>
    static void pipe(Promise<U> from, Promise<U> to) {
        from.s_->handled = true;
        from.attach([to](detail::State<U>& state) mutable {
            if (state.status == Status::Rejected)
                to.reject(state.error);
            else if constexpr (std::is_void_v<U>)
                to.resolve();
            else
                to.resolve(*state.value);
        });
    }

    void checkPending(const char* what) const {
        if (s_->status != Status::Pending)
            throw std::logic_error(std::string("Attempt to ") + what + " a settled promise");
    }

    void attach(std::function<void(State&)> c) {
        if (s_->status == Status::Pending)
            s_->continuations.push_back(std::move(c));
        else
            c(*s_);
    }

    template <class U>
    friend class Promise;
    template <class U>
    friend Promise<std::vector<U>> all(std::vector<Promise<U>> promises);
    friend Promise<void> all(std::vector<Promise<void>> promises);

    std::shared_ptr<State> s_;
};

// Resolves with every value, in the given order, once all have resolved; rejects with the
// first rejection. An empty list resolves at once.
template <class T>
Promise<std::vector<T>> all(std::vector<Promise<T>> promises) {
    Promise<std::vector<T>> result;
    if (promises.empty()) {
        result.resolve({});
        return result;
    }
    struct Gather {
        std::vector<std::optional<T>> values;
        size_t remaining;
    };
    auto gather = std::make_shared<Gather>(
        Gather{std::vector<std::optional<T>>(promises.size()), promises.size()});
    for (size_t i = 0; i < promises.size(); ++i) {
        promises[i].s_->handled = true;
        promises[i].attach([gather, result, i](detail::State<T>& state) mutable {
            if (!result.isPending()) return;
            if (state.status == detail::Status::Rejected) {
                result.reject(state.error);
                return;
            }
            gather->values[i] = *state.value;
            if (--gather->remaining == 0) {
                std::vector<T> out;
                out.reserve(gather->values.size());
                for (auto& v : gather->values) out.push_back(std::move(*v));
                result.resolve(std::move(out));
            }
        });
    }
    return result;
}

// Resolves once all have resolved; rejects with the first rejection.
Promise<void> all(std::vector<Promise<void>> promises);

// Runs the steps one after the other, each once the previous one's promise has resolved;
// stops at the first rejection (or exception), which rejects the result.
Promise<void> sequence(std::vector<std::function<Promise<void>()>> steps);

}  // namespace zelvane::platform
