#pragma once

#include <QString>

// The calls with which long operations show and hide the shared progress window.
void ShowProgress(const QString& Text);
void HideProgress();
