// CallWithLimit: a blocking call on a thread of its own, waited for at most a limit while the event loop runs.
#pragma once

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// Runs call on a thread of its own and waits for its result at most limit.
// The event loop runs meanwhile, so that the windows keep painting and
// answering the window manager; operator input waits until the call is over.
// Empty when the limit passed: the call runs on, and what it returns late is
// dropped on its own thread.
template <class T>
std::optional<T> CallWithLimit(std::function<T()> call, std::chrono::milliseconds limit)
{
    struct Shared {
        std::mutex lock;
        QEventLoop *waiting = nullptr;
        std::optional<T> result;
    };
    auto shared = std::make_shared<Shared>();
    QEventLoop loop;
    shared->waiting = &loop;
    std::thread([shared, call = std::move(call)] {
        T value = call();
        std::lock_guard guard(shared->lock);
        if (!shared->waiting)
            return;
        shared->result = std::move(value);
        QMetaObject::invokeMethod(shared->waiting, "quit", Qt::QueuedConnection);
    }).detach();
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    std::lock_guard guard(shared->lock);
    shared->waiting = nullptr;
    return std::move(shared->result);
}
