/*
 * Implements the writer thread behind a fopencookie stream. append copies the caller's bytes into
 * fixed blocks and queues each full block, and run writes each queued block with pwrite at the
 * offset recorded when the block was started. The mutex guards the blocks, the queue, the position
 * and the first error. The condition variable wakes either side whenever a block is freed or
 * queued, or the end is asked for. Seeking and closing first drain the queue, so bytes given later
 * are never written before earlier ones.
 */
#include "audio/backgroundwriter.h"

#include <QMutexLocker>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes all of the bytes at offset; returns 0 or the errno of the failure.
int writeAllAt(int fd, const char *bytes, size_t size, off_t offset)
{
    // Retries after a signal and after short writes; a write of zero bytes counts as EIO, so the
    // loop cannot spin.
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, bytes, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        bytes += n;
        size -= size_t(n);
        offset += n;
    }
    return 0;
}

} // namespace

BackgroundWriter::BackgroundWriter(FILE *original, off_t position)
    : original(original), fd(fileno(original)), position(position)
{
    // Every block starts free, and none holds memory until append first fills it.
    std::fill(std::begin(freeBlock), std::end(freeBlock), true);
}

BackgroundWriter *BackgroundWriter::takeOver(FILE **stream)
{
    FILE *original = *stream;
    // The original's buffered bytes must reach the file first, because the writer's offsets
    // continue from ftello's position.
    if (std::fflush(original) != 0)
        return nullptr;
    const off_t position = ftello(original);
    if (position < 0)
        return nullptr;
    auto *writer = new BackgroundWriter(original, position);
    writer->start();
    // If the thread did not start, the original stream is untouched and stays with the caller.
    if (!writer->isRunning()) {
        delete writer;
        return nullptr;
    }
    const cookie_io_functions_t io{nullptr, cookieWrite, cookieSeek, cookieClose};
    FILE *replacement = fopencookie(writer, "w", io);
    if (!replacement) {
        {
            // The thread is idle, waiting on changed with nothing queued; ending lets it return,
            // so the writer can be deleted.
            QMutexLocker lock(&writer->mutex);
            writer->ending = true;
            writer->changed.wakeAll();
        }
        writer->wait();
        delete writer;
        return nullptr;
    }
    // The blocks are the buffer: every piece comes straight to append().
    setvbuf(replacement, nullptr, _IONBF, 0);
    *stream = replacement;
    return writer;
}

void BackgroundWriter::run()
{
    QMutexLocker lock(&mutex);
    for (;;) {
        // Blocks are written oldest first. The thread returns only when ending is set and nothing
        // is queued, so no submitted block is dropped.
        while (queued == 0 && !ending)
            changed.wait(&mutex);
        if (queued == 0)
            return;
        const int index = queue[0];
        const Block &block = blocks[index];
        const bool failedBefore = error != 0;
        // The mutex is released during the write so append can fill another block meanwhile. This
        // block is not free until written, so it cannot be reused under the write.
        lock.unlock();
        // Once a write has failed, the file is lost: the rest is not written.
        const int failure = failedBefore ? 0 : writeAllAt(fd, block.data.get(), block.used, block.offset);
        lock.relock();
        if (failure && !error)
            error = failure;
        // Shifts the queue down by one entry; with three blocks that is at most two entries.
        std::copy(queue + 1, queue + queued, queue);
        --queued;
        freeBlock[index] = true;
        changed.wakeAll();
    }
}

void BackgroundWriter::submitLocked()
{
    if (filling < 0)
        return;
    // An empty block is freed rather than queued, so no zero-length write is made.
    if (blocks[filling].used > 0) {
        queue[queued++] = filling;
        changed.wakeAll();
    } else {
        freeBlock[filling] = true;
    }
    filling = -1;
}

ssize_t BackgroundWriter::append(const char *bytes, size_t size)
{
    QMutexLocker lock(&mutex);
    size_t done = 0;
    while (done < size) {
        // After the first failed write, the call stops early, sets errno and returns how many
        // bytes it took.
        if (error) {
            errno = error;
            return ssize_t(done);   // short: the stream records the error
        }
        if (filling < 0) {
            const bool *slot = nullptr;
            // When all three blocks are queued or being written, this waits for the thread to free
            // one, so the memory held stays at three blocks.
            while ((slot = std::find(std::begin(freeBlock), std::end(freeBlock), true)) == std::end(freeBlock))
                changed.wait(&mutex);
            filling = int(slot - std::begin(freeBlock));
            freeBlock[filling] = false;
            Block &block = blocks[filling];
            // Allocated on first use, so that a short file takes one block.
            if (!block.data)
                block.data.reset(new char[kBlockBytes]);
            block.used = 0;
            block.offset = position;
        }
        Block &block = blocks[filling];
        // Takes as much as fits. E.g. 300 KiB given to a block with 900 KiB used copies 124 KiB,
        // submits the full block, and puts the other 176 KiB into the next one.
        const size_t n = std::min(size - done, kBlockBytes - block.used);
        // The block being filled belongs to this thread until it is submitted.
        lock.unlock();
        std::memcpy(block.data.get() + block.used, bytes + done, n);
        lock.relock();
        block.used += n;
        done += n;
        position += off_t(n);
        if (block.used == kBlockBytes)
            submitLocked();
    }
    // The full size is reported even though part may still be only in memory; a write failure
    // shows up at a later write, seek or close.
    return ssize_t(size);
}

int BackgroundWriter::waitUntilWritten()
{
    QMutexLocker lock(&mutex);
    // A partly filled block is queued too, so every byte given so far is waited for.
    submitLocked();
    while (queued > 0)
        changed.wait(&mutex);
    return error;
}

int BackgroundWriter::seek(off64_t *offset, int whence)
{
    const int failure = waitUntilWritten();
    if (failure) {
        errno = failure;
        return -1;
    }
    off64_t base = 0;
    // SEEK_SET keeps base at 0.
    if (whence == SEEK_CUR) {
        base = position;
    } else if (whence == SEEK_END) {
        struct stat st;
        if (::fstat(fd, &st) != 0)
            return -1;
        // A seek past the end with nothing written there yet leaves position beyond st_size, so
        // the larger of the two counts as the end.
        base = std::max<off64_t>(st.st_size, position);
    }
    if (base + *offset < 0) {
        errno = EINVAL;
        return -1;
    }
    // Only the position moves: the next block starts there, and pwrite past the end leaves any gap
    // as a hole.
    position = off_t(base + *offset);
    *offset = position;
    return 0;
}

int BackgroundWriter::close()
{
    // Drains the queue, then stops the thread before fclose, because the thread writes through the
    // original's descriptor.
    const int failure = waitUntilWritten();
    {
        QMutexLocker lock(&mutex);
        ending = true;
        changed.wakeAll();
    }
    wait();
    const int closeFailure = std::fclose(original) != 0 ? errno : 0;
    // A failed write takes precedence over a failed fclose for errno.
    errno = failure ? failure : closeFailure;
    return errno ? -1 : 0;
}

ssize_t BackgroundWriter::cookieWrite(void *cookie, const char *bytes, size_t size)
{
    return static_cast<BackgroundWriter *>(cookie)->append(bytes, size);
}

int BackgroundWriter::cookieSeek(void *cookie, off64_t *offset, int whence)
{
    return static_cast<BackgroundWriter *>(cookie)->seek(offset, whence);
}

int BackgroundWriter::cookieClose(void *cookie)
{
    auto *writer = static_cast<BackgroundWriter *>(cookie);
    const int result = writer->close();
    // errno is saved across the delete so that the stream sees the error from close.
    const int failure = errno;
    delete writer;
    errno = failure;
    return result;
}
