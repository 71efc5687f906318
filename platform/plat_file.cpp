#include "plat_file.h"

#include "plat_path.h"
#include "plat_tmpreg.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace plat {

namespace {

// Opening flags that never block on a FIFO or take a terminal.
const int OPEN_FLAGS = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Opens path (OPEN_FLAGS added to flags) and reads its status into *st; a folder
// gives EISDIR. Returns 0 or an errno value; *fd is -1 when the open failed, else
// the caller closes it.
int open_file(const std::string& path, int flags, int* fd, struct stat* st)
{
    *fd = ::open(path.c_str(), flags | OPEN_FLAGS);
    if (*fd < 0)
        return errno;
    if (::fstat(*fd, st) != 0)
        return errno;
    return S_ISDIR(st->st_mode) ? EISDIR : 0;
}

// A full path with its folder's symbolic links resolved where the folder exists.
std::string resolved_folder(const std::string& full)
{
    size_t slash = full.rfind('/');
    std::string folder = full.substr(0, slash + 1);
    char* real = ::realpath(folder.c_str(), nullptr);
    if (!real)
        return full;
    std::string out = std::string(real) + "/" + full.substr(slash + 1);
    std::free(real);
    return out;
}

// Opens a regular file for reading into *fd (which the caller closes); a FIFO, socket or device
// is refused unopened. Returns 0 or an errno value, *fd being -1 then.
int open_regular(const std::string& path, int* fd)
{
    *fd = -1;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        return S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    int e = open_file(path, O_RDONLY, fd, &st);
    if (!e && !S_ISREG(st.st_mode))
        e = EINVAL; // replaced between the two looks
    if (e && *fd >= 0) {
        ::close(*fd);
        *fd = -1;
    }
    return e;
}

} // namespace

ssize_t read_some(int fd, char* to, size_t n)
{
    for (;;) {
        ssize_t got = ::read(fd, to, n);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

int write_all(int fd, std::string_view data)
{
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += size_t(n);
    }
    return 0;
}

bool can_open_file(const std::string& path, bool write, int* err)
{
    int fd = -1;
    struct stat st;
    int e = 0;
    if (::stat(path.c_str(), &st) != 0)
        e = errno;
    else if (S_ISDIR(st.st_mode))
        e = EISDIR;
    else if (!S_ISREG(st.st_mode)) {
        // Opening a FIFO, socket or device is itself an act: closing a FIFO's writer end hands its
        // waiting reader an end-of-file. Only the permissions are asked.
        if (::faccessat(AT_FDCWD, path.c_str(), write ? R_OK | W_OK : R_OK, AT_EACCESS) != 0)
            e = errno;
    } else
        e = open_file(path, write ? O_RDWR : O_RDONLY, &fd, &st);
    if (!e && write && (st.st_mode & 0222) == 0)
        e = EACCES;
    if (fd >= 0)
        ::close(fd);
    if (e && err)
        *err = e;
    return e == 0;
}

bool same_file(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty())
        return false;
    struct stat sa, sb;
    bool ea = ::stat(a.c_str(), &sa) == 0;
    bool eb = ::stat(b.c_str(), &sb) == 0;
    if (ea && eb)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (ea != eb)
        return false;
    std::string fa, fb;
    return full_path(a, fa) && full_path(b, fb) && resolved_folder(fa) == resolved_folder(fb);
}

int create_private_file(int folder, const std::string& name)
{
    int fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd >= 0)
        (void)::fchmod(fd, 0600); // the umask may have taken the owner's own bits
    return fd;
}

int create_recorded_file(int folder, const std::string& name, const std::string& path, temp_record& record)
{
    record.record(path);
    int fd = create_private_file(folder, name);
    if (fd < 0) {
        int err = errno;
        record.forget();
        errno = err;
    }
    return fd;
}

int make_temp_file(std::string& name, temp_record* record)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const std::string dir = temp_dir();
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char r[6];
        if (::getrandom(r, sizeof r, 0) != ssize_t(sizeof r))
            return -1;
        std::string path = dir + "/TMP";
        for (unsigned char c : r)
            path += letters[c % (sizeof letters - 1)];
        int fd = record ? create_recorded_file(AT_FDCWD, path, path, *record) : create_private_file(AT_FDCWD, path);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        name = path;
        return fd;
    }
    errno = EEXIST;
    return -1;
}

int write_file_atomic(const std::string& path, const std::string& data, mode_t mode)
{
    std::string drive, dir, name, ext;
    split_path(path, drive, dir, name, ext);
    std::string tmpl = dir + "." + name + ext + ".XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    int fd = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    int e = 0;
    if (::fchmod(fd, mode) != 0)
        e = errno;
    if (!e)
        e = write_all(fd, data);
    if (!e && ::fsync(fd) != 0)
        e = errno;
    if (::close(fd) != 0 && !e)
        e = errno;
    if (!e && ::rename(buf.data(), path.c_str()) != 0)
        e = errno;
    if (e)
        ::unlink(buf.data());
    return e;
}

int read_file(const std::string& path, std::string& data, size_t max_size)
{
    data.clear();
    int fd;
    int e = open_regular(path, &fd);
    char chunk[4096];
    while (!e) {
        ssize_t n = read_some(fd, chunk, sizeof chunk);
        if (n < 0)
            e = errno;
        else if (n == 0)
            break;
        else if (data.size() + size_t(n) > max_size)
            e = EFBIG;
        else
            data.append(chunk, size_t(n));
    }
    if (fd >= 0)
        ::close(fd);
    if (e)
        data.clear();
    return e;
}

file_reader::~file_reader()
{
    if (fd >= 0)
        ::close(fd);
}

int file_reader::open(const std::string& path)
{
    if (fd >= 0)
        ::close(fd);
    pos = len = 0;
    err = open_regular(path, &fd);
    return err;
}

int file_reader::fill()
{
    if (fd < 0 || err)
        return -1;
    buf.resize(65536);
    ssize_t n = read_some(fd, &buf[0], buf.size());
    if (n <= 0) {
        if (n < 0)
            err = errno;
        return -1;
    }
    pos = 1;
    len = size_t(n);
    return static_cast<unsigned char>(buf[0]);
}

int make_dirs(const std::string& path, mode_t mode)
{
    std::string done;
    size_t i = 0;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos)
            j = path.size();
        done = path.substr(0, j);
        i = j + 1;
        if (done.empty())
            continue;
        if (::mkdir(done.c_str(), mode) != 0 && errno != EEXIST)
            return errno;
    }
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

mode_t new_file_mode()
{
    // Read, not set: setting the umask to learn it would race with other threads creating files.
    std::string status;
    if (read_file("/proc/self/status", status, 1 << 16) == 0) {
        size_t at = status.find("\nUmask:");
        if (at != std::string::npos)
            return 0666 & ~mode_t(std::strtoul(status.c_str() + at + 8, nullptr, 8));
    }
    mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace plat
