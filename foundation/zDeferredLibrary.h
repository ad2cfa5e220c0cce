#pragma once

// A shared library that only some commands use. The program is compiled against its headers but
// does not link it: it is loaded when its functions are first asked for, so a run that never needs
// it does not load it and all it depends on at start. The build names each such library by its
// soname (tarvik_deferred_library in foundation/CMakeLists.txt).

#include <QFunctionPointer>
#include <QLibrary>

class TDeferredLibrary
{
public:
    explicit TDeferredLibrary(const char* FileName);

    // Sets Function to the library's function Name, loading the library first. Throws ECRVError
    // naming the library when it cannot be loaded or has no such function.
    template <class TFunction> void Resolve(TFunction*& Function, const char* Name)
    {
        Function = reinterpret_cast<TFunction*>(Address(Name));
    }

private:
    QFunctionPointer Address(const char* Name);

    QLibrary m_Library;
};

// DEFERRED_CALLS(TGifCalls, GIF_FUNCTIONS), with "#define GIF_FUNCTIONS(F) F(EGifOpen) F(...)",
// declares a struct with one member per listed function, named and typed as the library's header
// declares the function; its constructor resolves every member from a TDeferredLibrary.
#define DEFERRED_MEMBER(Name) decltype(&::Name) Name;
#define DEFERRED_RESOLVE(Name) Library.Resolve(Name, #Name);
#define DEFERRED_CALLS(TCalls, Functions)                                                                    \
    struct TCalls                                                                                            \
    {                                                                                                        \
        explicit TCalls(TDeferredLibrary& Library) { Functions(DEFERRED_RESOLVE) }                           \
        Functions(DEFERRED_MEMBER)                                                                           \
    }

// The calls of TCalls from the library FileName, which is loaded at the first call of this.
template <class TCalls> const TCalls& DeferredCalls(const char* FileName)
{
    static const TCalls calls = [FileName] {
        TDeferredLibrary library(FileName);
        return TCalls(library);
    }();
    return calls;
}
