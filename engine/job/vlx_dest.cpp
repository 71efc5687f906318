#include "vlx_dest.h"

#include "plat_file.h"
#include "plat_stdfd.h"
#include "tk_dest.h"
#include "tk_except.h"
#include "tk_log.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

// The destination's rule: the name is walked once, link by link (plat::walked_dest), and every later
// decision and change is made on what that walk found: the owner, mode, identity, attributes and ACL
// of the file found, the temporary file made in the folder found, the name there replaced only while
// it still names that file (or nothing), the in-place copy into that folder and name. Nothing here
// looks at the destination's name again: a name changed meanwhile refuses the run, never redirects it.

namespace {

const char* const CANNOT_OPEN = "Cannot open destination file";

bool refused(int err)
{
    return err == EACCES || err == EPERM || err == EROFS;
}

[[noreturn]] void cannot_open(const std::string& dest, const char* why)
{
    tk_log(3, "vlx_dest_file: %s %s", dest.c_str(), why);
    throw tk_exception(CANNOT_OPEN, 1);
}

[[noreturn]] void is_the_source(const std::string& dest)
{
    tk_log(3, "vlx_dest_file: %s leads to the source", dest.c_str());
    throw tk_exception(TK_DEST_IS_SOURCE, 1);
}

} // namespace

bool vlx_dest_is_stdout(const std::string& dest)
{
    return dest == "-" || plat::is_file_on_fd(dest, STDOUT_FILENO);
}

void vlx_refuse_stream_dest(const std::string& dest)
{
    if (vlx_dest_is_stdout(dest) || plat::fd_named(dest) >= 0)
        cannot_open(dest, "names a stream of the program");
}

vlx_dest_file::vlx_dest_file(const std::string& dest, const std::string& src) : source_(src)
{
    target_ = dest;
    // A stream closed at start now leads to /dev/null, where the document would vanish unseen.
    if (plat::std_stream_was_closed(dest == "-" ? STDOUT_FILENO : plat::std_stream_named(dest)))
        cannot_open(dest, "names a standard stream closed at start");
    if (vlx_dest_is_stdout(dest)) {
        // "-" included: the stream may have been opened on the source itself (1<>src, >>src)
        if (plat::is_file_on_fd(source_, STDOUT_FILENO))
            is_the_source(dest);
        // written through the stream as it was opened, appending when it appends
        target_ = "-";
        return;
    }
    // The file on a descriptor of ours (/dev/fd/3) is written through the name as given: the name its
    // link shows may be that of no file ("/memfd:x (deleted)") or of another one.
    if (plat::fd_named(dest) >= 0) {
        // no commit comes to look for the source: it is looked for now
        if (plat::same_file(dest, source_))
            is_the_source(dest);
        return;
    }
    if (int e = found_.walk(dest)) {
        tk_log(3, "vlx_dest_file: %s cannot be walked (errno %d)", dest.c_str(), e);
        throw tk_exception(CANNOT_OPEN, 1);
    }
    target_ = found_.path();
    existed_ = found_.exists();
    const struct stat& st = found_.status();
    // A device or FIFO is written into as it is: renaming over it would replace it by a plain file.
    if (existed_ && !S_ISREG(st.st_mode)) {
        not_the_source();
        fd_ = ::open(found_.proc_name().c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0)
            cannot_open(target_, "cannot be opened to write");
        return;
    }
    mode_ = existed_ ? st.st_mode & 07777 : plat::new_file_mode();
    how_ = existed_ && st.st_nlink > 1 ? copied_into : renamed_over;
    const int folder = ::fcntl(found_.folder(), F_DUPFD_CLOEXEC, 3);
    if (folder >= 0 && make_temp(folder, found_.folder_path()))
        return;
    int err = errno;
    if (existed_ && refused(err) && found_.writable()) {
        how_ = copied_into;
        const std::string tmp = plat::temp_dir();
        const int dir = ::open(tmp.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0 && make_temp(dir, tmp))
            return;
        err = errno;
    }
    tk_log(3, "vlx_dest_file: no temporary file for %s (errno %d)", target_.c_str(), err);
    throw tk_exception(CANNOT_OPEN, 1);
}

bool vlx_dest_file::make_temp(int dir, const std::string& folder)
{
    // Every later step works in this folder, whatever its name comes to lead to.
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, ".vellix-%08x%08x.tmp", rd(), rd());
        const std::string path = folder + (folder.back() == '/' ? "" : "/") + name;
        // Recorded before it exists, with signals from outside held: whatever ends the process once
        // the file is there (a stack overflow too) finds it.
        plat::signal_hold hold;
        // The temporary file may hold the text of a protected document: private from its creation
        // until the commit gives it the document's mode.
        int fd = plat::create_recorded_file(dir, name, path, record_);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            int err = errno;
            ::close(dir);
            errno = err;
            return false;
        }
        fd_ = fd;
        folder_ = dir;
        temp_name_ = name;
        temp_ = path;
        return true;
    }
    ::close(dir);
    errno = EEXIST;
    return false;
}

vlx_dest_file::~vlx_dest_file()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!temp_.empty())
        ::unlinkat(folder_, temp_name_.c_str(), 0);
    if (folder_ >= 0)
        ::close(folder_);
}

// Whatever the names led to when the run began, the source itself is never replaced.
void vlx_dest_file::not_the_source() const
{
    struct stat src;
    if (!source_.empty() && ::stat(source_.c_str(), &src) == 0 && found_.is_file(src))
        is_the_source(target_);
}

void vlx_dest_file::commit(const std::function<bool()>& stop, const std::function<void(bool)>& waiting)
{
    if (temp_.empty())
        return;
    const struct stat& st = found_.status();
    int err = 0;
    if (how_ == renamed_over) {
        // A signal now waits until the document is whole in its place.
        plat::signal_hold hold;
        not_the_source();
        // Only through the descriptor: the folder's owner may have put a link under the name.
        mode_t mode = mode_;
        if (existed_) {
            // The owner first: changing it clears the set-id bits the mode then restores.
            if (::fchown(fd_, st.st_uid, st.st_gid) != 0)
                (void)::fchown(fd_, uid_t(-1), st.st_gid); // only the group, where the user may
            mode = found_.copy_attributes(fd_, mode_);
        }
        if (::fchmod(fd_, mode) != 0)
            err = errno;
        else if (!plat::names_file(folder_, temp_name_, fd_))
            cannot_open(target_, "lost its temporary file to another one");
        else if ((err = found_.replace_with(temp_name_)) == ESTALE)
            cannot_open(target_, "no longer names the file the run began with");
        // A sticky folder keeps another user's file from being replaced, not from being written.
        if (err && existed_ && refused(err) && found_.writable()) {
            (void)::fchmod(fd_, 0600); // private again until it is removed
            how_ = copied_into;
            err = 0;
        }
    }
    if (how_ == copied_into) {
        plat::in_place_file out;
        // The wait for another run's lock comes before the signals are held: a signal still ends it.
        // A name that now leads elsewhere (a link, another file, nothing) is refused as unopened.
        if (int e = out.open(found_.folder(), found_.name(), st.st_dev, st.st_ino, stop, waiting)) {
            if (e == ECANCELED)
                throw tk_final_exception(); // the user cancelled while another writer held the file
            tk_log(3, "vlx_dest_file: %s cannot be opened as the file the run began with (errno %d)",
                   target_.c_str(), e);
            throw tk_exception(CANNOT_OPEN, 1);
        }
        plat::signal_hold hold;
        not_the_source();
        err = out.copy_into(fd_);
    }
    if (err) {
        tk_log(3, "vlx_dest_file: cannot put the document in %s (errno %d)", target_.c_str(), err);
        throw tk_exception_ex(err);
    }
    if (how_ == copied_into)
        ::unlinkat(folder_, temp_name_.c_str(), 0);
    record_.forget();
    temp_.clear();
}
