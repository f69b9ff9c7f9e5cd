/* A preload library for the fault tests: makes one call of the worker on a file below
 * $VTC_FAULT_DIR fail, the $VTC_FAULT_AT-th of its family, with $VTC_FAULT_ERROR:
 *
 *   VTC_FAULT_CALL   read (read, pread, fread), write (write, fwrite), pwrite,
 *                    fsync (fsync, fdatasync), rename (rename, renameat, renameat2),
 *                    openat (open, openat)
 *   VTC_FAULT_ERROR  EIO, ENOSPC, EINTR or SHORT (half the bytes; read, write, pwrite)
 *   VTC_FAULT_STATE  a file of 8 bytes shared by the worker and its children: the
 *                    number of calls counted so far, and 1 once the fault was injected
 *
 * The buffered stdio calls only take EIO and ENOSPC: a short count or EINTR from them
 * has no meaning the caller could act on. Calls on other files (pipes, /dev/null,
 * libraries) are neither counted nor touched. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

/* The kinds of fault VTC_FAULT_ERROR can name. Any other string gives kNone. kShort is honoured
   only by the byte calls. */
enum { kNone, kEio, kEnospc, kEintr, kShort };

/* The family named by VTC_FAULT_CALL, compared whole against the family each wrapper passes to
   strike. snprintf keeps at most 15 characters of it. */
static char g_family[16];
static int g_error = kNone;
/* Read from VTC_FAULT_AT with atoi. The shared count starts at 1, so 0, a negative number or text
   that is not a number never strikes. */
static int g_at = 0;
/* VTC_FAULT_DIR with a slash appended, so a directory /tmp/f matches /tmp/f/a.wav but not
   /tmp/fa.wav. */
static char g_dir[4096];
static size_t g_dirLength = 0;
static volatile int *g_state = NULL; /* [0] calls counted, [1] injected */

/* Runs when the library is loaded, before main, in every process that loads it. If any variable is
   missing, or the state file cannot be opened or mapped, g_state stays NULL; then strike never
   fires and every wrapper passes straight through. */
__attribute__((constructor)) static void setUp(void)
{
    const char *family = getenv("VTC_FAULT_CALL");
    const char *error = getenv("VTC_FAULT_ERROR");
    const char *at = getenv("VTC_FAULT_AT");
    const char *dir = getenv("VTC_FAULT_DIR");
    const char *state = getenv("VTC_FAULT_STATE");
    if (!family || !error || !at || !dir || !state)
        return;
    snprintf(g_family, sizeof g_family, "%s", family);
    g_error = !strcmp(error, "EIO") ? kEio : !strcmp(error, "ENOSPC") ? kEnospc
            : !strcmp(error, "EINTR") ? kEintr : !strcmp(error, "SHORT") ? kShort : kNone;
    g_at = atoi(at);
    snprintf(g_dir, sizeof g_dir, "%s/", dir);
    g_dirLength = strlen(g_dir);
    /* A raw system call rather than open or openat, since in this process those names resolve to
       the wrappers below. */
    const int fd = (int)syscall(SYS_openat, AT_FDCWD, state, O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return;
    /* The two ints of the state file are mapped shared, so the worker and its children read and
       bump one count. The mapping stays valid after the descriptor is closed. */
    void *map = mmap(NULL, 8, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    syscall(SYS_close, fd);
    if (map != MAP_FAILED)
        g_state = (volatile int *)map;
}

/* A plain prefix test on the text of the path, so relative paths or paths spelled another way do
   not match. While the library is inert g_dirLength is 0 and every path matches, which has no
   effect because strike checks g_state first. */
static int below(const char *path)
{
    return path && strncmp(path, g_dir, g_dirLength) == 0;
}

/* Resolves a descriptor to its path through /proc. Pipes and sockets read back as names like
   pipe:[...] that never match, and an unknown descriptor gives n <= 0 and counts as not ours. */
static int fdBelow(int fd)
{
    char link[64], target[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    /* readlink does not terminate the string, hence one byte is kept free for the NUL. */
    const long n = syscall(SYS_readlink, link, target, sizeof target - 1);
    if (n <= 0)
        return 0;
    target[n] = '\0';
    return below(target);
}

/* An open of /proc/self/fd/N reopens an existing descriptor, so it is judged by the file that
   descriptor names rather than by the /proc path. */
static int pathBelow(const char *path)
{
    if (path && strncmp(path, "/proc/self/fd/", 14) == 0)
        return fdBelow(atoi(path + 14));
    return below(path);
}

/* Whether this call is the one to fail: counts the calls of the chosen family on our files. */
static int strike(const char *family, int onOurFile, int stdioCall)
{
    if (!g_state || strcmp(family, g_family) != 0 || !onOurFile)
        return 0;
    /* stdio calls under EINTR or SHORT return before counting, so they do not use up the chosen
       position. */
    if (stdioCall && g_error != kEio && g_error != kEnospc)
        return 0;
    /* The atomic increment keeps the count exact when several processes share it, and it returns
       the new value. With VTC_FAULT_AT=3 the third matching call fails; the fourth and later pass,
       even though they are still counted. */
    const int n = __atomic_add_fetch(&g_state[0], 1, __ATOMIC_SEQ_CST);
    if (n != g_at)
        return 0;
    /* Tells the test, through the shared file, that the fault was actually injected. */
    g_state[1] = 1;
    return 1;
}

/* kShort never arrives here: BYTE_CALL returns the shortened call first, and STATUS_CALL skips
   kShort entirely. */
static int errnoOf(int error)
{
    return error == kEio ? EIO : error == kEnospc ? ENOSPC : EINTR;
}

/* dlsym with RTLD_NEXT finds the next definition after this library, the real libc function, and
   looks it up again on each call. __typeof__ gives the pointer the wrapper's own signature. */
#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

/* Byte calls: the short count does half of the real call. */
#define BYTE_CALL(family, call, fd, count, ...)                                        \
    do {                                                                               \
        if ((count) > 1 && strike(family, fdBelow(fd), 0)) {                           \
            if (g_error == kShort)                                                     \
                return REAL(call)(__VA_ARGS__);                                        \
            errno = errnoOf(g_error);                                                  \
            return -1;                                                                 \
        }                                                                              \
    } while (0)

/* Requests of 0 or 1 byte are neither counted nor failed, since half of 1 is 0 and would read as
   end of file. Under SHORT the real call gets count / 2, so a 4096-byte read returns at most 2048
   bytes; the trailing macro arguments are that shortened call. */
ssize_t read(int fd, void *buf, size_t count)
{
    BYTE_CALL("read", read, fd, count, fd, buf, count / 2);
    return REAL(read)(fd, buf, count);
}

ssize_t pread(int fd, void *buf, size_t count, off_t offset)
{
    BYTE_CALL("read", pread, fd, count, fd, buf, count / 2, offset);
    return REAL(pread)(fd, buf, count, offset);
}

/* Code built with 64-bit file offsets may call this name instead of pread. Both names count in the
   read family. */
ssize_t pread64(int fd, void *buf, size_t count, off_t offset)
{
    BYTE_CALL("read", pread64, fd, count, fd, buf, count / 2, offset);
    return REAL(pread64)(fd, buf, count, offset);
}

ssize_t write(int fd, const void *buf, size_t count)
{
    BYTE_CALL("write", write, fd, count, fd, buf, count / 2);
    return REAL(write)(fd, buf, count);
}

/* pwrite is a family of its own, so VTC_FAULT_CALL=write leaves positioned writes uncounted. */
ssize_t pwrite(int fd, const void *buf, size_t count, off_t offset)
{
    BYTE_CALL("pwrite", pwrite, fd, count, fd, buf, count / 2, offset);
    return REAL(pwrite)(fd, buf, count, offset);
}

ssize_t pwrite64(int fd, const void *buf, size_t count, off_t offset)
{
    BYTE_CALL("pwrite", pwrite64, fd, count, fd, buf, count / 2, offset);
    return REAL(pwrite64)(fd, buf, count, offset);
}

size_t fread(void *ptr, size_t size, size_t n, FILE *stream)
{
    /* Zero-byte requests pass through uncounted. The fault returns 0 items and sets the stream's
       error flag, so ferror reports the failure as it would after a real failed read. */
    if (size * n > 0 && strike("read", fdBelow(fileno(stream)), 1)) {
        errno = errnoOf(g_error);
        stream->_flags |= _IO_ERR_SEEN;
        return 0;
    }
    return REAL(fread)(ptr, size, n, stream);
}

size_t fwrite(const void *ptr, size_t size, size_t n, FILE *stream)
{
    if (size * n > 0 && strike("write", fdBelow(fileno(stream)), 1)) {
        errno = errnoOf(g_error);
        stream->_flags |= _IO_ERR_SEEN;
        return 0;
    }
    return REAL(fwrite)(ptr, size, n, stream);
}

/* Under SHORT, && never reaches strike, so these calls are not even counted: a status call has no
   partial result to shorten. */
#define STATUS_CALL(family, onOurFile)                                                 \
    do {                                                                               \
        if (g_error != kShort && strike(family, onOurFile, 0)) {                       \
            errno = errnoOf(g_error);                                                  \
            return -1;                                                                 \
        }                                                                              \
    } while (0)

int fsync(int fd)
{
    STATUS_CALL("fsync", fdBelow(fd));
    return REAL(fsync)(fd);
}

/* Counts in the fsync family together with fsync. */
int fdatasync(int fd)
{
    STATUS_CALL("fsync", fdBelow(fd));
    return REAL(fdatasync)(fd);
}

/* Only the source path is tested, by its text; the destination plays no part. */
int rename(const char *from, const char *to)
{
    STATUS_CALL("rename", below(from));
    return REAL(rename)(from, to);
}

/* The directory descriptors play no part. from is matched as text, as in rename. */
int renameat(int fromDir, const char *from, int toDir, const char *to)
{
    STATUS_CALL("rename", below(from));
    return REAL(renameat)(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned int flags)
{
    STATUS_CALL("rename", below(from));
    return REAL(renameat2)(fromDir, from, toDir, to, flags);
}

/* The mode argument exists only with O_CREAT or O_TMPFILE, so va_arg reads it only then; otherwise
   0 is passed, which the kernel ignores. The leading macro arguments are the real call's first
   parameters (path, or dir and path), followed by flags and mode. va_start needs flags to be the
   last named parameter of every wrapper. */
#define OPEN_CALL(call, path, flags, ...)                                              \
    do {                                                                               \
        mode_t mode = 0;                                                               \
        if ((flags) & (O_CREAT | __O_TMPFILE)) {                                       \
            va_list args;                                                              \
            va_start(args, flags);                                                     \
            mode = va_arg(args, mode_t);                                               \
            va_end(args);                                                              \
        }                                                                              \
        STATUS_CALL("openat", pathBelow(path));                                        \
        return REAL(call)(__VA_ARGS__, flags, mode);                                   \
    } while (0)

/* open and open64 count in the openat family together with openat and openat64. */
int open(const char *path, int flags, ...) { OPEN_CALL(open, path, flags, path); }
int open64(const char *path, int flags, ...) { OPEN_CALL(open64, path, flags, path); }
int openat(int dir, const char *path, int flags, ...) { OPEN_CALL(openat, path, flags, dir, path); }
int openat64(int dir, const char *path, int flags, ...) { OPEN_CALL(openat64, path, flags, dir, path); }
