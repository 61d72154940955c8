// Out-of-line parts of the promise facility.
#include "platform/promise.h"

#include "platform/log.h"

namespace zelvane::platform {

// Turns errors into text and back, and combines void promises, either side by side or one step
// after another. Both combinators settle their result from continuations on the inputs; those run
// synchronously, so the result may already be settled when it is returned.
std::string errorMessage(const Error& e) {
    if (!e) return "unknown error";
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "unknown error";
    }
}

Error makeError(std::string message) {
    return std::make_exception_ptr(std::runtime_error(std::move(message)));
}

namespace detail {
void reportUnhandledRejection(const Error& e) {
    log::error("Unhandled promise rejection: {}", errorMessage(e));
}
}  // namespace detail

Promise<void> all(std::vector<Promise<void>> promises) {
    Promise<void> result;
    if (promises.empty()) {
        result.resolve();
        return result;
    }
    auto remaining = std::make_shared<size_t>(promises.size());
    for (auto& p : promises) {
        // Marked here because only the first rejection is passed on; later ones would otherwise be
        // logged as unhandled when their state is destroyed.
        p.s_->handled = true;
        p.attach([remaining, result](detail::State<void>& state) mutable {
            // The other inputs go on settling after a rejection, and settling the result a second
            // time would throw.
            if (!result.isPending()) return;
            if (state.status == detail::Status::Rejected)
                result.reject(state.error);
            else if (--*remaining == 0)
                result.resolve();
        });
    }
    return result;
}

namespace {
void runFrom(std::shared_ptr<std::vector<std::function<Promise<void>()>>> steps, size_t index,
             Promise<void> result) {
    if (index == steps->size()) {
        result.resolve();
        return;
    }
    Promise<void> step;
    try {
        step = (*steps)[index]();
    } catch (...) {
        result.reject(std::current_exception());
        return;
    }
    // catchError sits on the promise that then returned, so it receives a rejection of this step
    // as well as anything thrown while starting the next one.
    step.then([steps, index, result]() { runFrom(steps, index + 1, result); })
        .catchError([result](const Error& e) mutable {
            if (result.isPending()) result.reject(e);
        });
}
}  // namespace

Promise<void> sequence(std::vector<std::function<Promise<void>()>> steps) {
    Promise<void> result;
    runFrom(std::make_shared<std::vector<std::function<Promise<void>()>>>(std::move(steps)), 0,
            result);
    return result;
}

}  // namespace zelvane::platform
