// The way from an object that the service holds back to a context. The service may keep such an object, and call it on
// a thread of its own, after the context has gone; so the context detaches the link when its destruction begins.
#pragma once

#include <functional>
#include <mutex>
#include <utility>

namespace tav {

template <typename Context>
class ContextLink {
public:
    explicit ContextLink(Context* context) : mContext(context) {}

    // Calls `operation` with the context; calls run one at a time. False when there is no context any more.
    template <typename Operation>
    bool call(Operation&& operation) {
        const std::lock_guard lock(mMutex);
        if (mContext) std::invoke(std::forward<Operation>(operation), *mContext);
        return mContext != nullptr;
    }

    // Waits for a call that is running.
    void detach() {
        const std::lock_guard lock(mMutex);
        mContext = nullptr;
    }

private:
    std::mutex mMutex;
    Context* mContext;
};

}  // namespace tav
