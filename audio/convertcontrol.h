#pragma once

#include <atomic>
#include <functional>

#include <QString>

// What a running conversion is told from outside and tells back while it runs.
struct ConvertControl
{
    // Set to true to stop the conversion as soon as possible. May be null.
    const std::atomic_bool *cancel = nullptr;
    // Called with the fraction done (0..1), at most about 20 times a second. May be empty.
    std::function<void(double)> progress;
    // Called once with the path of the temporary file before it is written, so that a
    // supervisor can remove it if the conversion dies. May be empty.
    std::function<void(const QString &)> temporaryFile;

    bool cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
};
