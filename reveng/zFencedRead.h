#pragma once

// Reading a file through a library this program does not own, in a child process: a crash, an
// endless loop or unbounded memory in the library ends only the child, and the caller gets an
// ECRVError naming the file. The child gives its result back as bytes (QDataStream).

#include <QByteArray>
#include <QString>

#include <functional>

struct TFencedReadLimits
{
    int Milliseconds = 4000;
    // Address space the child may add to what it has at its start.
    qint64 Bytes = 160LL * 1024 * 1024;
};

// Runs Read in a child process and gives the bytes it returned. An ECRVError thrown by Read comes
// back with its message; every other end of the child is an ECRVError naming FileName.
QByteArray FencedRead(const QString& FileName, const std::function<QByteArray()>& Read,
                      const TFencedReadLimits& Limits = {});

// Reads run in the calling process from then on. For fuzz targets only: there the sanitizers and
// the fuzzer's own limits watch the library, and a process for every input costs more than the
// reading itself.
void SetFencedReadInProcess(bool InProcess);
