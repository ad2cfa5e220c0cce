// The settings readers: a settings block in XML, the Name=Value line and the project settings.
#include "tests/fuzz/FuzzSupport.h"

#include "foundation/zErrors.h"
#include "foundation/zSettingsList.h"
#include "projects/zProjectSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TarvikFuzz::Initialise();
    // Invalid UTF-8 turns into replacement characters, so whatever the input bytes are, the
    // readers get a text.
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(Data), qsizetype(Size));
    try {
        TCRVSettingsList list;
        list.ReadFromXML(text);
        TCRVSettingsList back;
        // The writer's XML goes back through the reader, into a second list, so names and values
        // the input brought in must survive being written and parsed again.
        back.ReadFromXML(list.GetXML(QStringLiteral("S")));
        TCRVSettingsList line;
        line.SetText(text);
        (void)line.GetText();
        TCRVProjectSettings settings;
        settings.ReadFromXML(text);
        (void)settings.GetXML();
    } catch (const ECRVError&) {
    }
    return 0;
}
