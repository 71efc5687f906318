// What a call throws, as one value a test compares.
#pragma once

#include "tk_except.h"

#include <ostream>
#include <string>

namespace vlxtest {

struct Thrown {
    std::string message; // "" and level -1: nothing was thrown
    int level = -1;
};
inline bool operator==(const Thrown& a, const Thrown& b) { return a.message == b.message && a.level == b.level; }
inline bool operator!=(const Thrown& a, const Thrown& b) { return !(a == b); }
inline std::ostream& operator<<(std::ostream& o, const Thrown& t)
{
    return t.level < 0 ? o << "nothing thrown" : o << '"' << t.message << "\" (level " << t.level << ")";
}

// The message and level of the toolkit exception (of kind E: an assertion, a wrong password...)
// that f throws; anything else goes on up.
template <class E = tk_exception, class F>
Thrown thrown(F&& f)
{
    try {
        f();
    } catch (const E& e) {
        return {e.message, e.level};
    }
    return {};
}

// What the toolkit assertion of unit, line throws.
inline Thrown assertion(const char* unit, int line) { return {tk_mail_assertion::make_message(unit, line), 2}; }

} // namespace vlxtest
