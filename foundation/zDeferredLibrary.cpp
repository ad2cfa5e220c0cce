/*
 * Binds functions of a shared library at run time: the first address asked for loads the library,
 * and later ones reuse it.
 */
#include "foundation/zDeferredLibrary.h"

#include "foundation/zErrors.h"

TDeferredLibrary::TDeferredLibrary(const char* FileName) : m_Library(QString::fromUtf8(FileName)) {}

QFunctionPointer TDeferredLibrary::Address(const char* Name)
{
    // A failed load is not remembered here, so the next call tries again.
    if (!m_Library.isLoaded() && !m_Library.load())
        throw ECRVError(QStringLiteral("The library \"%1\" cannot be loaded: %2")
                            .arg(m_Library.fileName(), m_Library.errorString()));
    const QFunctionPointer address = m_Library.resolve(Name);
    if (!address)
        throw ECRVError(QStringLiteral("The library \"%1\" has no function \"%2\".")
                            .arg(m_Library.fileName(), QString::fromLatin1(Name)));
    return address;
}
