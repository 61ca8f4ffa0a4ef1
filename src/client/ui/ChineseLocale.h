#pragma once

class QApplication;

// The dialogs Qt draws itself (file, print and colour dialogs, the buttons of
// message boxes, calendar pop-ups) in Chinese: Qt's own catalogue, the few
// texts it lacks, and the Chinese locale for dates, month names and file-type
// names. False when Qt's catalogue is missing.
bool installChineseTranslations(QApplication &application);
