#include "pdf_open.h"
#include "pdf_name.h"
#include "pdf_setup_log.h"

#include "tk_except.h"
#include "tk_log.h"

#include <ErrorCodes.h>
#include <goo/GooString.h>
#include <goo/gfile.h>
#include <Object.h>
#include <PDFDoc.h>
#include <Stream.h>
#include <XRef.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct open_file {
    std::unique_ptr<GooFile> owned; // closes fd
    int fd;
    struct stat opened;
};

// The document's stream owns the file it reads, so the file is the one examined at the end.
class source_stream : private open_file, public FileStream {
public:
    source_stream(int descriptor, const struct stat& st)
        : open_file{GooFile::open(descriptor), descriptor, st},
          FileStream(owned.get(), 0, false, owned->size(), Object(objNull))
    {
    }
    bool changed() const
    {
        struct stat now;
        return ::fstat(fd, &now) != 0 || now.st_dev != opened.st_dev || now.st_ino != opened.st_ino ||
               now.st_size != opened.st_size || now.st_mtim.tv_sec != opened.st_mtim.tv_sec ||
               now.st_mtim.tv_nsec != opened.st_mtim.tv_nsec;
    }
};

// A document refused with errEncrypted: a wrong password when the standard
// handler was there to refuse it, else an encryption we cannot handle.
bool uses_standard_security(PDFDoc& doc)
{
    XRef* xref = doc.getXRef();
    if (!xref)
        return false;
    Object* trailer = xref->getTrailerDict();
    if (!trailer || !trailer->isDict())
        return false;
    Object encrypt = trailer->dictLookup("Encrypt");
    if (!encrypt.isDict())
        return false;
    Object filter = encrypt.dictLookup("Filter");
    return filter.isName("Standard");
}

}  // namespace

void pdf_refuse_special_file(const std::string& file)
{
    // A FIFO would block the library's open forever, a device would be read without end.
    struct stat st;
    if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        tk_log(1, "PDFDoc: %s is not a regular file", file.c_str());
        throw tk_exception(PDF_CANNOT_READ_TEXT, 1);
    }
}

std::unique_ptr<PDFDoc> pdf_open_document(const std::string& given, const std::string& password)
{
    // the password itself never reaches the log
    tk_log(1, "PDFDoc::ctor(name=%s,pswd=%s)", given.c_str(), "***");
    pdf_refuse_special_file(given);
    const std::string file = pdf_openable_name(given);

    // Not blocking: a FIFO put in place since the check above is refused, not waited on.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) ||
        ::fcntl(fd, F_SETFL, O_RDONLY) != 0) {
        if (fd >= 0)
            ::close(fd);
        throw tk_exception(PDF_CANNOT_READ_TEXT, 1);
    }

    // Longer passwords overrun the library's buffers for AES-256 documents.
    const std::string pw = password.substr(0, PDF_MAX_PASSWORD);
    auto doc = std::make_unique<PDFDoc>(new source_stream(fd, st), GooString(pw), GooString(pw));
    pdf_log_setup(*doc, uses_standard_security(*doc));
    if (doc->isOk())
        return doc;

    const int err = doc->getErrorCode();
    if (err == errEncrypted && uses_standard_security(*doc))
        throw pdf_wrong_pswd_exception();
    throw tk_exception(PDF_CANNOT_READ_TEXT, 1);
}

bool pdf_source_changed(PDFDoc& doc)
{
    auto* stream = dynamic_cast<source_stream*>(doc.getBaseStream());
    return !stream || stream->changed();
}
