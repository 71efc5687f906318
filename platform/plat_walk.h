#pragma once
// The destination's one walk, and what is done to what it found.
//
// A name is looked at once: link by link, relative to descriptors, never again through the text.
// A link is followed only where the kernel would let this user follow it whatever
// fs.protected_symlinks says: in a sticky folder others may write, only a link of this user's or of
// the folder's owner. The walk ends holding the final folder and, when there is one, the final file,
// neither of them a link; owner, mode, identity, extended attributes and ACL come from that file, a
// temporary file goes into that folder, and the name there is replaced only while it still names that
// file (or nothing). A later change of the names leads nowhere else: at most it refuses the run.
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace plat {

class walked_dest {
public:
    walked_dest() = default;
    ~walked_dest();
    walked_dest(const walked_dest&) = delete;
    walked_dest& operator=(const walked_dest&) = delete;

    // Walks path. Returns 0, or an errno value: ELOOP for too many links, EACCES for a link the
    // kernel would not follow (or a folder closed to this user), ENOENT or ENOTDIR for a missing
    // folder, EISDIR when it ends at a folder.
    int walk(const std::string& path);

    // The final folder (O_PATH), its name as walked (no link in it) and the final name in it.
    int folder() const { return folder_; }
    const std::string& folder_path() const { return folder_path_; }
    const std::string& name() const { return name_; }
    // folder_path()/name(), for messages.
    std::string path() const;

    // Whether a file stood there, and its status.
    bool exists() const { return fd_ >= 0; }
    const struct stat& status() const { return st_; }
    // A name of the file found that leads nowhere else: /proc/self/fd/N.
    std::string proc_name() const;
    // True when the file found is the one of status other; with none found, when the name now
    // names that file.
    bool is_file(const struct stat& other) const;

    // A regular file this user may write (write bits set, and the access allowed).
    bool writable() const;
    // Gives to the extended attributes (its ACL among them) of the file found, as copy_attributes.
    mode_t copy_attributes(int to, mode_t mode) const;
    // Puts the file temp of the folder in the name's place while the name still names the file
    // found, or nothing when none was found. 0, ESTALE when it names something else now (nothing
    // changed then), or an errno value.
    int replace_with(const std::string& temp) const;

private:
    void clear();
    int folder_ = -1;
    int fd_ = -1;
    std::string folder_path_, name_;
    struct stat st_ {};
};

// True when name in the folder open as folder is, itself and not through a link, the file open as fd.
bool names_file(int folder, const std::string& name, int fd);

// Gives the file open as to the extended attributes of the file from (followed: give a name such as
// /proc/self/fd/N that leads to one file) and takes away those it has that from lacks. Returns the
// mode to give to: mode, less the owning group's rights that from's ACL withheld when that ACL
// could not be copied, so no one gains access.
mode_t copy_attributes(const std::string& from, int to, mode_t mode);

// An existing file overwritten in place: it keeps its inode, links, owner and mode. Not atomic: a
// process killed outright in the middle leaves it part new, part old.
class in_place_file {
public:
    in_place_file() = default;
    ~in_place_file();
    in_place_file(const in_place_file&) = delete;
    in_place_file& operator=(const in_place_file&) = delete;

    // Opens name in the folder open as folder to write, never through a link, and waits for an
    // exclusive flock on it (held until the copy closes it), so that runs at once leave one run's
    // whole document; hold no signals meanwhile. The wait asks stop (when given) every few
    // milliseconds and gives up with ECANCELED once it says so; without stop, a wait past a second
    // blocks until the lock comes or a signal ends the process. waiting(true) is called once the
    // wait has lasted a second, waiting(false) when such a wait ends. ELOOP when a symbolic link
    // stands there now, ESTALE when the file is not the one of device dev and inode ino. Returns 0
    // or an errno value.
    int open(int folder, const std::string& name, dev_t dev, ino_t ino, const std::function<bool()>& stop = {},
             const std::function<void(bool)>& waiting = {});
    // Copies the whole of the file open as from (read from its start) into the open file and closes
    // it; from stays open. The new length is reserved before the first old byte changes, so a full
    // file system leaves the old content as it was (where the file system has no reservation call
    // too). Returns 0 or an errno value.
    int copy_into(int from);

private:
    int fd_ = -1;
};

} // namespace plat
