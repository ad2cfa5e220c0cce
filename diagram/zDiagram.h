#pragma once

#include "diagram/dgbase.h"
#include "foundation/zSettingsList.h"

#include <functional>

class TCRVAttribute;
class TCRVDiagrams;
class TCRVImageView;
class TCRVMetafile;
class TDGEntityControl;

// The project-wide appearance settings that every diagram of a project shares.
class TCRVDisplayPreferences : public TCRVSettingsList
{
public:
    TCRVDisplayPreferences();
    // Puts every default, in its order; other keys stay.
    void SetDefaults();
};

// The application options that diagrams read (the options of the main window). The program
// fills them from the user's settings at start-up and after the options dialog.
struct TCRVDiagramApplicationOptions
{
    bool DisplayGrid = false;
    bool DisplayPageDividers = true;
    bool SnapToGrid = false;
    int GridSize = 30;
    TColor GridPointColor = clBlack;
    bool AutoSizeEntities = true;
    bool DisplayShadows = true;
    // The main window's font, which new shapes start from.
    TFont MainWindowFont;
};
TCRVDiagramApplicationOptions& DiagramApplicationOptions();

// One diagram of a project: a canvas with a name, display options and a notation.
class TCRVDiagram : public TDGCanvas
{
public:
    TCRVDiagram();
    ~TCRVDiagram() override;

    const QString& Name() const { return m_Name; }
    void SetName(const QString& Name);
    QString Description;
    QString ToDo;
    TCRVDiagrams* Owner = nullptr;
    TCRVDisplayPreferences* DisplayPreferences = nullptr;
    // 0 all attributes, 1 keys, 2 primary keys, 3 entity without attributes.
    quint8 DisplayLevel = 0;
    // 0 none, 1 all indexes, 2 non-key indexes.
    quint8 IndexesToDisplay = 0;
    // 0 none, 1 data type, 2 data type or domain, 3 physical, 4 physical or domain.
    quint8 VisibleAttributes = 0;
    bool ShowPKIndicator = true;
    bool ShowFKIndicator = true;
    bool ShowNotNullIndicator = false;
    bool ShowIndexIndicator = true;
    bool AutoSizeEntities = true;
    bool Shadows = true;
    // 0 simple name, 1 with the schema.
    quint8 EntityCaptionStyle = 0;
    // 0 none, 1 parent and child phrase, 2 relationship name.
    quint8 CaptionStyle = 0;
    bool IsMainDiagram = false;
    // 0 relational, 1 IDEF1X.
    quint8 Notation = 0;

    std::function<void(TCRVDiagram* Sender)> OnDelete;
    std::function<void(TCRVDiagram* Sender, const QString& NewName, const QString& OldName)> OnRenamed;
    TDGNotifyEvent OnBeforeBrushChange;
    TDGNotifyEvent OnBeforeFontChange;
    TDGNotifyEvent OnBeforePenChange;
    std::function<void(TCRVDiagram* Sender, TCRVAttribute* Attribute, bool& Hidden)> OnQueryAttributeHidden;

    // Leaves the owner list, deletes every object and frees the diagram.
    void Delete() override;
    // The shape that shows a model object on this diagram, styled from the display preferences;
    // nullptr for kinds without a shape.
    TDGObject* AddControlForObject(TCRVNamedObject* Object);
    void ApplyDisplaySettingsToControls();
    void RefreshAllObjects();
    void StraightenAllConnectors();

    // Formatting: with an object only that one, else the selection and the connectors between
    // selected controls; objects of other classes are skipped.
    void SetLineColor(TDGObject* Object, TColor Value);
    void SetLineWidth(TDGObject* Object, int Value);
    void SetLineStyle(TDGObject* Object, TPenStyle Value);
    void SetBoxesTransparent(TDGObject* Object, bool Value);
    void SetBoxesFont(TDGObject* Object, const TFont& Value);
    void SetFillColor(TDGObject* Object, TColor Value);
    void SetTextAreaPadding(TDGObject* Object, int Value);
    void ChangeZOrder(TDGObject* Object, bool ToFront);

    // ---- Pictures (zImageExport.cpp). The content is the bounding box of all or the selected
    // objects, 4 units wider and taller with shadows; it is painted with its top-left at 0, 0.
    QSize ContentSize(bool WithShadows, bool SelectedOnly, int ZoomPercent) const;
    void PaintToCanvas(QPainter& Canvas, bool WithShadows, bool SelectedOnly, bool WhiteBackground, bool FillWhite,
                       int ZoomPercent);
    void ExportToMetafile(TCRVMetafile& Metafile, bool WithShadows, bool SelectedOnly, bool WhiteBackground,
                          int ZoomPercent);
    void ExportToBitmap(TCRVImageView& View, bool WithShadows, bool SelectedOnly, bool WhiteBackground,
                        int ZoomPercent);
    void CreateClipboardMetafile(TCRVMetafile& Metafile, bool WithShadows, bool FillWhite, bool WhiteBackground,
                                 bool SelectedOnly);
    // Width or Height below 1: the natural size. Raises "Invalid file extension." for other than
    // .emf, .bmp, .jpg, .gif and .png.
    void ExportToImageFile(const QString& FileName, int Width, int Height, bool WithShadows, bool SelectedOnly,
                           bool WhiteBackground, int ZoomPercent);

    // The DIAGRAM element's content.
    void WriteXML(QString& Text) const;
    void ReadXML(const QString& Text);

    // The display preference of a key as a font, a colour, an integer or a switch.
    void PreferenceFont(const QString& Key, TFont& Font) const;
    QString Preference(const QString& Key) const;

private:
    std::vector<TDGObject*> FormattedObjects(TDGObject* Object) const;
    void StyleEntity(TDGEntityControl* Entity);
    // The diagram's display switches that every entity shape of it shows.
    void CopySettingsToEntity(TDGEntityControl* Entity) const;

    QString m_Name;
};
