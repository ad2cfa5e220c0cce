#pragma once

#include <QByteArray>
#include <QPaintDevice>

#include <memory>

class TCRVEMFPaintEngine;

// A paint device that records what is painted on it as enhanced-metafile drawing records
// (lines, polygons, rectangles, ellipses, text and bitmaps), in device units of 96 per inch.
class TCRVEMFDevice : public QPaintDevice
{
public:
    TCRVEMFDevice(int Width, int Height);
    ~TCRVEMFDevice() override;

    QPaintEngine* paintEngine() const override;
    // The whole file: header, the records painted so far, end of file.
    QByteArray ToEMF() const;

protected:
    int metric(PaintDeviceMetric Metric) const override;

private:
    int m_Width, m_Height;
    std::unique_ptr<TCRVEMFPaintEngine> m_Engine;
};
