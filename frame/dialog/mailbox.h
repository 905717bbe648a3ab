#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <mutex>

namespace frame {

// How worker threads hand their results to an object of the window's thread without waiting for
// it and without outliving it: a call posted while the object lives runs on its thread (Qt drops
// the calls queued for an object that goes), and none is posted once the object has closed the
// mailbox. Workers hold it by a shared pointer; the object closes it as it goes.
class Mailbox {
public:
    explicit Mailbox(QObject* receiver) : receiver_(receiver) {}

    static std::shared_ptr<Mailbox> of(QObject* receiver) {
        return std::make_shared<Mailbox>(receiver);
    }

    void close() {
        const std::lock_guard lock(mutex_);
        receiver_ = nullptr;
    }

    void post(std::function<void()> call) {
        const std::lock_guard lock(mutex_);
        if (receiver_ != nullptr) {
            QMetaObject::invokeMethod(receiver_, std::move(call), Qt::QueuedConnection);
        }
    }

private:
    std::mutex mutex_;
    QObject* receiver_;
};

} // namespace frame
