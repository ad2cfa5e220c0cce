#pragma once

#include "diagram/dgbase.h"

// The connectors that show relationships and subcategory connections.

class TDGRelationshipConnector : public TDGConnector
{
public:
    explicit TDGRelationshipConnector(TDGCanvas* Diagram);
    // Captions, line style and end symbols from the relationship, then the routing.
    void Reroute() override;
    void ReadXMLTags(const QString& Text) override;

    // End-symbol bits.
    enum : quint8
    {
        esMany = 2,
        esZero = 4,
        esOne = 8,
        esDot = 16,
        esDiamond = 32
    };

private:
    void ApplyRelationship();
};

class TDGSubCategoryConnector : public TDGConnector
{
public:
    explicit TDGSubCategoryConnector(TDGCanvas* Diagram);
    void ReadXMLTags(const QString& Text) override;
};

// Replaces the font of a connector read from a file by the CaptionFont display preference of its
// diagram; reading never re-routes.
void ApplyCaptionFontAfterRead(TDGConnector* Connector);
