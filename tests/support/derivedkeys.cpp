// Every open of an encrypted file derives its key from the password and the file's salt in tens of
// thousands of rounds, on purpose slow. The suites open copies of the same few files (the template,
// a source and its work copies) hundreds of times, and on a busy machine that derivation was most
// of a suite's time. The derivation is a pure function of its inputs, so each test executable
// keeps what it derived and hands it back for the same inputs: the first open of every file still
// derives its key in the library, a wrong password or another salt is derived afresh, and no
// result differs from the library's own.
//
// The engine's library calls the function below through the dynamic linker; the executable's own
// definition comes first, and the library's is reached through RTLD_NEXT. A library that derives
// through another function is simply not served from here.

#include <dlfcn.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

using Derive = int (*)(const char *, int, const unsigned char *, int, int, int, unsigned char *);

struct Derived {
    std::mutex lock;
    std::map<std::string, std::string> keys;
};

Derived &derived()
{
    static Derived d;
    return d;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int PKCS5_PBKDF2_HMAC_SHA1(
    const char *pass, int passlen, const unsigned char *salt, int saltlen, int iter, int keylen, unsigned char *out)
{
    static const auto library = reinterpret_cast<Derive>(dlsym(RTLD_NEXT, "PKCS5_PBKDF2_HMAC_SHA1"));
    if (!library)
        return 0;
    if (pass && passlen < 0)
        passlen = int(std::strlen(pass));
    if (!pass || !salt || passlen < 0 || saltlen < 0 || keylen <= 0)
        return library(pass, passlen, salt, saltlen, iter, keylen, out);
    std::string key;
    key.append(reinterpret_cast<const char *>(&iter), sizeof iter);
    key.append(reinterpret_cast<const char *>(&keylen), sizeof keylen);
    key.append(reinterpret_cast<const char *>(&passlen), sizeof passlen);
    key.append(pass, std::size_t(passlen));
    key.append(reinterpret_cast<const char *>(salt), std::size_t(saltlen));
    Derived &d = derived();
    {
        const std::lock_guard<std::mutex> held(d.lock);
        const auto found = d.keys.find(key);
        if (found != d.keys.end()) {
            std::memcpy(out, found->second.data(), std::size_t(keylen));
            return 1;
        }
    }
    const int ok = library(pass, passlen, salt, saltlen, iter, keylen, out);
    if (ok == 1) {
        const std::lock_guard<std::mutex> held(d.lock);
        d.keys.emplace(std::move(key), std::string(reinterpret_cast<const char *>(out), std::size_t(keylen)));
    }
    return ok;
}
