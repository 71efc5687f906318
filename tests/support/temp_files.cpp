/*
 * Makes uniquely named temporary files under temp_root() and cleans them up. temp_path claims each
 * name with mkstemps; write_temp_pdf and write_temp_file fill such a file; TempFile removes one at
 * the end of its scope. Captured points a descriptor at such a file until text() restores it, and
 * its destructor does that too if text() was not called.
 */
#include "scoped_env.h"
#include "vlx_testsupport.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace vlxtest {

std::string temp_path(const std::string& suffix)
{
    std::string path = temp_root() + "/vlxtest-XXXXXX" + suffix;
    // mkstemps fills in the six X's, leaves the last suffix.size() characters as they are, and
    // creates the file, so no other caller can get the same name.
    const int fd = mkstemps(path.data(), int(suffix.size()));
    if (fd < 0)
        throw std::runtime_error("temp_path: mkstemps failed: " + std::string(std::strerror(errno)));
    ::close(fd);
    return path;
}

std::string write_temp_pdf(const PdfWriter& doc)
{
    std::string path = temp_path(".pdf");
    doc.save(path);
    return path;
}

std::string write_temp_file(const std::string& bytes, const std::string& suffix)
{
    std::string path = temp_path(suffix);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << bytes;
    f.close();
    // The check follows close() so that a write error that shows only when the buffer is flushed
    // is still reported.
    if (!f)
        throw std::runtime_error("write_temp_file: cannot write " + path);
    return path;
}

Captured::Captured(int fd) : fd_(fd), saved_(-1), path_(temp_path(".out"))
{
    // Output buffered before construction is flushed first, so it reaches the old target and not
    // the capture file.
    std::fflush(nullptr);
    std::cout.flush();
    std::cerr.flush();
    const int file = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    // The saved copy of the old descriptor gets a number of 3 or above with close-on-exec, so
    // children do not inherit it and it cannot collide with 0 to 2.
    saved_ = file < 0 ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    const bool redirected = saved_ >= 0 && ::dup2(file, fd) >= 0;
    // errno is kept before close() so the error message shows the cause of the failed redirect.
    const int why = errno;
    if (file >= 0)
        ::close(file);
    if (!redirected) {
        if (saved_ >= 0)
            ::close(saved_);
        std::remove(path_.c_str());
        throw std::runtime_error("Captured: cannot redirect descriptor " + std::to_string(fd) + ": " +
                                 std::strerror(why));
    }
}

std::string Captured::text()
{
    if (saved_ >= 0) {
        // Buffered output is flushed while fd_ still points at the file, so it is captured before
        // the old descriptor is restored.
        std::fflush(nullptr);
        std::cout.flush();
        std::cerr.flush();
        ::dup2(saved_, fd_);
        ::close(saved_);
        saved_ = -1;
    }
    std::ifstream f(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

Captured::~Captured()
{
    // text() restores the descriptor if that has not happened yet; only then is the file removed.
    text();
    std::remove(path_.c_str());
}

TempFile::~TempFile()
{
    if (!path.empty())
        std::remove(path.c_str());
}

}  // namespace vlxtest
