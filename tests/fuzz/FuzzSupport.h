#pragma once

// What the reader fuzz targets share: one Qt application without a display, a scratch folder
// for the files the readers open, and the shipped definitions for the project reader.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace TarvikFuzz {

// Sets up once per process; every target calls it first.
void Initialise();
// The scratch folder, with a trailing "/".
const QString& ScratchFolder();
// Writes Data to a file of the scratch folder and gives its path.
QString WriteScratchFile(const QString& Name, const uint8_t* Data, size_t Size);

} // namespace TarvikFuzz

// Each target defines it; libFuzzer or the mutation loop of MutationMain.cpp calls it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);
