#include "plat_walk.h"

#include "plat_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <endian.h>
#include <fcntl.h>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace plat {

namespace {

// As many links as the kernel follows in one name before ELOOP.
const int MAX_LINKS = 40;

// The kernel's protected_symlinks rule, whatever the machine's setting: in a sticky folder others may
// write, a link is followed only when this user or the folder's owner owns it.
bool may_follow(const struct stat& folder, const struct stat& link)
{
    if ((folder.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH))
        return true;
    return link.st_uid == ::geteuid() || link.st_uid == folder.st_uid;
}

// The components of text put before those left to walk; a text ending in '/' must lead to a folder.
void push_components(const std::string& text, std::deque<std::string>& todo)
{
    std::vector<std::string> parts;
    for (size_t at = 0; at < text.size();) {
        size_t end = std::min(text.find('/', at), text.size());
        if (end > at)
            parts.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    if (!text.empty() && text.back() == '/')
        parts.push_back(".");
    todo.insert(todo.begin(), parts.begin(), parts.end());
}

int open_path(int at, const char* name, int flags)
{
    return ::openat(at, name, O_PATH | O_CLOEXEC | flags);
}

// The folder name in at, with its status; -1 with errno set when it cannot be had.
int open_folder(int at, const char* name, struct stat& st)
{
    const int fd = open_path(at, name, O_DIRECTORY);
    if (fd >= 0 && ::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        errno = e;
        return -1;
    }
    return fd;
}

} // namespace

walked_dest::~walked_dest()
{
    clear();
}

void walked_dest::clear()
{
    for (int* fd : {&folder_, &fd_})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    folder_path_.clear();
    name_.clear();
    st_ = {};
}

int walked_dest::walk(const std::string& path)
{
    clear();
    if (path.empty())
        return ENOENT;
    std::deque<std::string> todo;
    push_components(path, todo);
    bool absolute = path[0] == '/';
    std::vector<std::string> where; // the folder's components, no link among them
    struct stat cur_st;
    int cur = open_folder(AT_FDCWD, absolute ? "/" : ".", cur_st);
    if (cur < 0)
        return errno;
    int links = 0, e = EISDIR; // a name that ends at a folder
    // Moves the walk to the folder name in at; false, with e set, when it cannot be had.
    auto enter = [&](int at, const char* name) {
        const int fd = open_folder(at, name, cur_st);
        if (fd < 0) {
            e = errno;
            return false;
        }
        ::close(cur);
        cur = fd;
        return true;
    };
    while (!todo.empty()) {
        const std::string part = todo.front();
        todo.pop_front();
        const bool last = todo.empty();
        if (part == "." && !last)
            continue;
        if (part == "." || part == "..") {
            if (part == "..") {
                if (!enter(cur, ".."))
                    break;
                if (!where.empty() && where.back() != "..")
                    where.pop_back();
                else if (!absolute)
                    where.push_back("..");
            }
            if (last)
                break; // a folder
            continue;
        }
        int fd = open_path(cur, part.c_str(), O_NOFOLLOW);
        if (fd < 0) {
            e = errno;
            if (e == ENOENT && last) {
                e = 0; // a new file
                folder_ = cur;
                cur = -1;
                name_ = part;
            }
            break;
        }
        struct stat st;
        if (::fstat(fd, &st) != 0) {
            e = errno;
            ::close(fd);
            break;
        }
        if (S_ISLNK(st.st_mode)) {
            char text[PATH_MAX + 1];
            ssize_t n = -1;
            if (++links > MAX_LINKS)
                e = ELOOP;
            else if (!may_follow(cur_st, st))
                e = EACCES;
            else if ((n = ::readlinkat(fd, "", text, sizeof text)) <= 0 || size_t(n) >= sizeof text)
                e = n < 0 ? errno : ENOENT;
            ::close(fd);
            if (n <= 0 || size_t(n) >= sizeof text)
                break;
            const std::string to(text, size_t(n));
            push_components(to, todo);
            if (to[0] == '/') {
                if (!enter(AT_FDCWD, "/"))
                    break;
                where.clear();
                absolute = true;
            }
            continue;
        }
        if (last && !S_ISDIR(st.st_mode)) {
            e = 0;
            folder_ = cur;
            cur = -1;
            fd_ = fd;
            st_ = st;
            name_ = part;
            break;
        }
        if (!S_ISDIR(st.st_mode)) {
            e = ENOTDIR;
            ::close(fd);
            break;
        }
        ::close(cur);
        cur = fd;
        cur_st = st;
        where.push_back(part);
        if (last)
            break; // a folder
    }
    if (cur >= 0)
        ::close(cur);
    if (e) {
        clear();
        return e;
    }
    folder_path_ = absolute ? "/" : "";
    for (const std::string& part : where)
        folder_path_ += (folder_path_.empty() || folder_path_.back() == '/' ? "" : "/") + part;
    if (folder_path_.empty())
        folder_path_ = ".";
    return 0;
}

std::string walked_dest::path() const
{
    return folder_path_ + (folder_path_.back() == '/' ? "" : "/") + name_;
}

std::string walked_dest::proc_name() const
{
    return "/proc/self/fd/" + std::to_string(fd_);
}

bool walked_dest::is_file(const struct stat& other) const
{
    struct stat now;
    const struct stat* st = &st_;
    if (fd_ < 0) {
        if (folder_ < 0 || ::fstatat(folder_, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        st = &now;
    }
    return st->st_dev == other.st_dev && st->st_ino == other.st_ino;
}

bool walked_dest::writable() const
{
    return fd_ >= 0 && S_ISREG(st_.st_mode) && (st_.st_mode & 0222) != 0 &&
           ::faccessat(AT_FDCWD, proc_name().c_str(), W_OK, AT_EACCESS) == 0;
}

mode_t walked_dest::copy_attributes(int to, mode_t mode) const
{
    return fd_ < 0 ? mode : plat::copy_attributes(proc_name(), to, mode);
}

int walked_dest::replace_with(const std::string& temp) const
{
    const char* from = temp.c_str();
    const char* to = name_.c_str();
    if (fd_ < 0) {
        if (::renameat2(folder_, from, folder_, to, RENAME_NOREPLACE) == 0)
            return 0;
        if (errno == EEXIST)
            return ESTALE;
        if (errno != EINVAL && errno != ENOSYS)
            return errno;
        // a file system that cannot refuse an existing name in the same call
        struct stat st;
        if (::fstatat(folder_, to, &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT)
            return ESTALE;
        return ::renameat(folder_, from, folder_, to) == 0 ? 0 : errno;
    }
    // Exchanged, then looked at: what now has the temporary name is what stood in the way.
    if (::renameat2(folder_, from, folder_, to, RENAME_EXCHANGE) == 0) {
        struct stat st;
        if (::fstatat(folder_, from, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == st_.st_dev &&
            st.st_ino == st_.st_ino) {
            ::unlinkat(folder_, from, 0);
            return 0;
        }
        (void)::renameat2(folder_, from, folder_, to, RENAME_EXCHANGE); // another file: it goes back
        return ESTALE;
    }
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    struct stat st;
    if (::fstatat(folder_, to, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_dev != st_.st_dev || st.st_ino != st_.st_ino)
        return ESTALE;
    return ::renameat(folder_, from, folder_, to) == 0 ? 0 : errno;
}

bool names_file(int folder, const std::string& name, int fd)
{
    struct stat a, b;
    return ::fstatat(folder, name.c_str(), &a, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &b) == 0 &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

namespace {

// Reads what call(buffer, size) (a listxattr or getxattr call) gives into out, growing the buffer
// while the attribute grows under it. False with errno set when it fails.
template <class F> bool read_attr(F call, std::string& out)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        ssize_t n = call(nullptr, 0);
        if (n < 0)
            return false;
        out.assign(size_t(n), '\0');
        if (n == 0)
            return true;
        n = call(&out[0], out.size());
        if (n >= 0) {
            out.resize(size_t(n));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
    return false;
}

// The names of a list from listxattr.
std::vector<std::string> attr_names(const std::string& list)
{
    std::vector<std::string> names;
    for (size_t at = 0; at < list.size();) {
        size_t end = std::min(list.find('\0', at), list.size());
        if (end > at)
            names.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

const char* const ACCESS_ACL = "system.posix_acl_access";

// The group-class bits that give the owning group what an access ACL gives it: its own entry less
// what the mask takes. None for a value that cannot be read.
mode_t owning_group_bits(const std::string& acl)
{
    unsigned group = 0, mask = 7;
    for (size_t at = sizeof(posix_acl_xattr_header); at + sizeof(posix_acl_xattr_entry) <= acl.size();
         at += sizeof(posix_acl_xattr_entry)) {
        posix_acl_xattr_entry e;
        std::memcpy(&e, acl.data() + at, sizeof e);
        if (le16toh(e.e_tag) == ACL_GROUP_OBJ)
            group = le16toh(e.e_perm) & 7;
        else if (le16toh(e.e_tag) == ACL_MASK)
            mask = le16toh(e.e_perm) & 7;
    }
    return mode_t((group & mask) << 3);
}

} // namespace

mode_t copy_attributes(const std::string& from, int to, mode_t mode)
{
    std::string list, value;
    if (!read_attr([&](char* b, size_t n) { return ::listxattr(from.c_str(), b, n); }, list))
        // Without attributes (or a file) there is no ACL; unread ones may hold one that narrows the
        // group class.
        return errno == ENOTSUP || errno == ENOENT || errno == ENOTDIR ? mode : mode & ~mode_t(070);
    const std::vector<std::string> names = attr_names(list);
    // What the new file got from its folder (a default ACL) and the old one had not goes first.
    if (read_attr([&](char* b, size_t n) { return ::flistxattr(to, b, n); }, list))
        for (const std::string& name : attr_names(list))
            if (std::find(names.begin(), names.end(), name) == names.end())
                (void)::fremovexattr(to, name.c_str());
    for (const std::string& name : names) {
        value.clear();
        bool read = read_attr([&](char* b, size_t n) { return ::getxattr(from.c_str(), name.c_str(), b, n); }, value);
        if (read && ::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) == 0)
            continue;
        // Without its ACL the group class would give the owning group the mask's rights.
        if (name == ACCESS_ACL)
            mode = (mode & ~mode_t(070)) | (read ? owning_group_bits(value) : 0);
    }
    return mode;
}

namespace {

// Waits for the other writers of the file: runs that copy into one file at once would interleave.
// The first second, and all along when stop may end the wait, the lock is asked for without
// blocking; a wait past that second is told, and without stop then blocks (a signal ends it).
int lock_exclusive(int fd, const std::function<bool()>& stop, const std::function<void(bool)>& waiting)
{
    const auto told_after = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    bool told = false;
    int e = 0;
    for (int how = LOCK_EX | LOCK_NB; ::flock(fd, how) != 0;) {
        e = errno;
        if (e == EINTR)
            continue;
        if (e != EWOULDBLOCK)
            break;
        e = 0;
        if (stop && stop()) {
            e = ECANCELED;
            break;
        }
        if (!told && std::chrono::steady_clock::now() >= told_after) {
            told = true;
            if (waiting)
                waiting(true);
            if (!stop)
                how = LOCK_EX;
            continue;
        }
        const timespec a_while{0, 20 * 1000 * 1000};
        ::nanosleep(&a_while, nullptr);
    }
    if (told && waiting)
        waiting(false);
    // A file system without locks still takes the document; racing runs are rarer than it.
    return e == ENOLCK || e == EOPNOTSUPP || e == EINVAL ? 0 : e;
}

// Writes zeros over [from, to) of fd, which reads as zero there (a hole, or past the end).
int write_zeros(int fd, off_t from, off_t to)
{
    static const std::string zeros(65536, '\0');
    while (from < to) {
        ssize_t n = ::pwrite(fd, zeros.data(), size_t(std::min<off_t>(to - from, off_t(zeros.size()))), from);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        from += n;
    }
    return 0;
}

// The reservation where the file system has none: every block of the first size bytes that has no
// space yet (a hole, or past the end) gets zeros written into it. The holes are found by seeking,
// which needs no read access, so a write-only document is reserved too.
int reserve_by_writing(int fd, off_t old_size, off_t size)
{
    const off_t end = std::min(old_size, size);
    for (off_t at = 0; at < end;) {
        off_t hole = ::lseek(fd, at, SEEK_HOLE);
        if (hole < 0 || hole >= end)
            break;
        off_t data = ::lseek(fd, hole, SEEK_DATA);
        if (data < 0 || data > end)
            data = end;
        if (int e = write_zeros(fd, hole, data))
            return e;
        at = data;
    }
    return size > old_size ? write_zeros(fd, old_size, size) : 0;
}

// Makes sure the first size bytes of fd have their blocks, so overwriting them cannot run out of
// space; on failure the file is as it was. No byte of the old content changes.
int reserve(int fd, off_t old_size, off_t size)
{
    if (size <= 0)
        return 0;
    int e;
    do
        e = ::fallocate(fd, 0, 0, size) == 0 ? 0 : errno;
    while (e == EINTR);
    if (e == EOPNOTSUPP || e == ENOSYS)
        e = reserve_by_writing(fd, old_size, size);
    if (e) {
        struct stat st;
        if (::fstat(fd, &st) == 0 && st.st_size != old_size)
            (void)::ftruncate(fd, old_size);
    }
    return e;
}

// Copies in to out from the start, as the sizes were when the caller looked.
int copy_bytes(int in, int out)
{
    std::string chunk(65536, '\0');
    for (;;) {
        ssize_t n = read_some(in, &chunk[0], chunk.size());
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        if (int e = write_all(out, std::string_view(chunk).substr(0, size_t(n))))
            return e;
    }
}

} // namespace

in_place_file::~in_place_file()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int in_place_file::open(int folder, const std::string& name, dev_t dev, ino_t ino, const std::function<bool()>& stop,
                        const std::function<void(bool)>& waiting)
{
    // Never truncated on opening: the old document keeps every byte until the new one is known to
    // fit. Not blocking: a FIFO put there meanwhile must not hold the run.
    fd_ = ::openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0)
        return errno;
    struct stat st;
    if (::fstat(fd_, &st) != 0)
        return errno;
    // A name swapped for another file since the run looked must not take the document.
    if (st.st_dev != dev || st.st_ino != ino || !S_ISREG(st.st_mode))
        return ESTALE;
    return lock_exclusive(fd_, stop, waiting);
}

int in_place_file::copy_into(int in)
{
    if (fd_ < 0)
        return EBADF;
    int e = ::lseek(in, 0, SEEK_SET) < 0 ? errno : 0;
    struct stat src, dst;
    if (!e && (::fstat(in, &src) != 0 || ::fstat(fd_, &dst) != 0))
        e = errno;
    if (!e)
        e = reserve(fd_, dst.st_size, src.st_size);
    // the search for holes moves the offset
    if (!e && ::lseek(fd_, 0, SEEK_SET) != 0)
        e = errno;
    if (!e)
        e = copy_bytes(in, fd_);
    if (!e && src.st_size < dst.st_size && ::ftruncate(fd_, src.st_size) != 0)
        e = errno;
    if (!e && ::fsync(fd_) != 0)
        e = errno;
    // closing lets the next run's lock through
    if (::close(fd_) != 0 && !e)
        e = errno;
    fd_ = -1;
    return e;
}

} // namespace plat
