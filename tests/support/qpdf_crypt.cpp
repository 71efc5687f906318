/*
 * Encrypts the PDF in into out by running qpdf with 40-bit RC4, 128-bit AES or 256-bit AES and the
 * given passwords. It stores qpdf's combined output in log when one is given, and reports success
 * only when qpdf exits with 0 or 3 and out exists and is non-empty.
 */
#include "vlx_testsupport.h"

#include <sys/stat.h>

namespace vlxtest {

bool qpdf_encrypt(const std::string& in, const std::string& out, Crypt kind,
                  const std::string& user_pw, const std::string& owner_pw, std::string* log)
{
    std::vector<std::string> args = {"qpdf"};
    // qpdf rejects 40-bit RC4 without this flag.
    if (kind == Crypt::rc4_40)
        args.push_back("--allow-weak-crypto");
    args.insert(args.end(), {"--encrypt", user_pw, owner_pw});
    switch (kind) {
    case Crypt::rc4_40:
        args.push_back("40");
        break;
    case Crypt::aes_128:
        args.insert(args.end(), {"128", "--use-aes=y"});
        break;
    case Crypt::aes_256:
        args.push_back("256");
        // qpdf refuses an empty 256-bit owner password unless told it is meant
        if (owner_pw.empty())
            args.push_back("--allow-insecure");
        break;
    }
    // "--" ends the options, so file names starting with '-' are not read as flags.
    args.insert(args.end(), {"--", in, out});

    const proc_result r = run_program(args);
    if (log)
        *log = r.out + r.err;
    struct stat st {};
    // exit status 3 means "succeeded with warnings"
    return (r.status == 0 || r.status == 3) && ::stat(out.c_str(), &st) == 0 && st.st_size > 0;
}

}  // namespace vlxtest
