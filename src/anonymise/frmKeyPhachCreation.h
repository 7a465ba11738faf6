#pragma once
// The anonymisation-key set-up: no key, a soft key (the key alone) or a hard
// key (the key and a key file). It shows a fresh key from the random source
// whenever the kind is chosen or another key is asked for, and "&Cập nhật"
// stores the choice through anonkey::SaveKey (AnonymisationKey.h), then
// refreshes the main window's menus; the dialog stays open.
//
// The dialog opens with the soft key chosen and a fresh key that one click
// of "&Cập nhật" saves. The button is never the default button (Enter never
// replaces a key), is enabled by each change and disabled after a save; a
// failed save leaves it enabled, so that the user can save again. While the
// exam has a key, the key in use must be typed into the boxes of "Khoá phách
// đang dùng:" to replace or remove it. The load refuses silently when the
// set-up may not run now (anonkey::SetupAllowed).
// Laid out in frmKeyPhachCreation.ui.
#include "ui_frmKeyPhachCreation.h"

#include <QDialog>
#include <QString>

class QGroupBox;

class frmKeyPhachCreation : public QDialog, public Ui::frmKeyPhachCreation
{
    Q_OBJECT

public:
    explicit frmKeyPhachCreation(QWidget* parent = nullptr);

    bool isLoaded = false; // set last, when the load succeeded

    // The kind chosen (0 none, 1 soft, 2 hard) and the key shown.
    quint8 keyType() const { return m_keyType; }
    QString keyText() const { return m_keyText; }

    void chkTlapKhoaphach_Click();
    void optKhoaphachmem_Click();
    void optKhoaphachcung_Click();
    void cmdSinhKhoaphachmem_Click();
    void cmdFolderSelect_Click();
    void cmdCapnhat_Click();

private:
    void load();
    void GenerateSoftKey();
    void EnableFrameControls(QGroupBox* frame, bool on);
    // The boxes of the key in use are offered while the exam has a key.
    void showCurrentKeyBoxes(bool keySet);

    quint8 m_keyType = 0;
    QString m_keyText;
};
