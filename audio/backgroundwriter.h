#pragma once

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <cstdio>
#include <memory>
#include <sys/types.h>

// Writes a file on a second thread: the converting thread only copies each piece of output
// into one of a few 1 MiB blocks, and this thread writes the full blocks at their offsets.
// Writing into the page cache is about a tenth of a conversion's time; on a free core it
// overlaps the conversion instead of following it. The bytes and their offsets are those
// the stream is given, so the file is the same as written directly.
class BackgroundWriter : public QThread
{
    Q_OBJECT
public:
    // Replaces *stream (open for writing on a regular file, nothing pending) by a stream
    // that writes through a new BackgroundWriter. The writer closes the original stream and
    // deletes itself when the new one is closed. Returns null and leaves *stream as it was
    // when the writer cannot start.
    static BackgroundWriter *takeOver(FILE **stream);

    // Waits until every byte given so far is in the file. Returns 0, or the errno of the
    // first write that failed.
    int waitUntilWritten();

protected:
    void run() override;

private:
    static constexpr int kBlocks = 3;
    static constexpr size_t kBlockBytes = size_t(1) << 20;

    struct Block
    {
        std::unique_ptr<char[]> data;
        size_t used = 0;
        off_t offset = 0;
    };

    BackgroundWriter(FILE *original, off_t position);

    // The stream's operations (fopencookie).
    static ssize_t cookieWrite(void *cookie, const char *bytes, size_t size);
    static int cookieSeek(void *cookie, off64_t *offset, int whence);
    static int cookieClose(void *cookie);

    ssize_t append(const char *bytes, size_t size);
    int seek(off64_t *offset, int whence);
    int close();
    // With the mutex held: hands the block being filled to the thread.
    void submitLocked();

    FILE *original;
    int fd;
    off_t position;            // where the next byte given goes
    QMutex mutex;
    QWaitCondition changed;    // a block was written, submitted or the end was asked for
    Block blocks[kBlocks];
    int filling = -1;          // the block being filled, or -1
    int queue[kBlocks];        // submitted blocks, oldest first
    int queued = 0;
    bool freeBlock[kBlocks];
    int error = 0;
    bool ending = false;
};
