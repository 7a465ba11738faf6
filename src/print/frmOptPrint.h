#pragma once
// frmOptPrint: the page set-up dialog: the six margins, the page header and
// footer, the printer, the paper and the orientation. It shows PageSetup and,
// on acceptance, stores it (SavePrintSettings) and has the print window draw
// its report again.
//
// It works in one of two modes, fixed by how it is opened:
// - on its own, from the main window's command (ShowPageSetupCommand): it
//   reads the page set-up from the school settings, works on a print control
//   of its own that is never shown, and closes the print window when that is
//   open;
// - for the print window (its toolbar, and the hidden load by Before_Print):
//   it shows PageSetup as the print window loaded it and works directly on
//   the print window's control.
//
// A margin box takes digits and the point (a comma typed is taken as the
// point); its spin bar counts tenths of the unit (whole points), follows what
// is typed and writes its own position into the box when moved.
//
// Control arrays carry their index in the objectName: txtMargin_0 to
// txtMargin_5 (left, right, top, bottom, header, footer), VSC_0 to VSC_5,
// lblTieude_0 to lblTieude_6 (6 is the unit label), optOrient_0 (portrait)
// and optOrient_1, Picture1_0 and Picture1_1, cmdFun_0 to cmdFun_2. The
// dialog is laid out in frmOptPrint.ui.
#include "print/PageSetup.h"
#include "ui_frmOptPrint.h"

#include <QDialog>
#include <QPointer>
#include <array>
#include <optional>

class VP;

class frmOptPrint : public QDialog, public Ui::frmOptPrint
{
    Q_OBJECT
public:
    enum class Mode { OnItsOwn, ForPrintWindow };

    // Loading is constructing. A plain load (Forms::get<frmOptPrint>()) works
    // on its own, as the main window's command opens it; the print window
    // loads it through load(Mode::ForPrintWindow). A dialog asked to work for
    // the print window while none is loaded works on its own.
    frmOptPrint();
    ~frmOptPrint() override;

    // The loaded dialog; when none is loaded, loads one (hidden) in the mode.
    // A dialog already loaded keeps its mode and state.
    static frmOptPrint* load(Mode mode);

    // The main window's command "Thông số trang in": report code -1, the
    // dialog loaded on its own (a dialog loaded hidden for the print window
    // is unloaded first), shown modally when its load succeeded and unloaded
    // otherwise.
    static void ShowPageSetupCommand();

    bool isLoad = false;
    Mode mode() const { return m_mode; }

    // ---- Controls (frmOptPrint.ui) ---------------------------------------
    // The control arrays, indexing the numbered controls of the .ui.
    std::array<QLineEdit*, 6> txtMargin{};
    std::array<QScrollBar*, 6> VSC{};
    std::array<QLabel*, 7> lblTieude{};
    std::array<QRadioButton*, 2> optOrient{};
    std::array<QLabel*, 2> Picture1{};
    std::array<QPushButton*, 3> cmdFun{};
    // VP: the dialog's own control, never shown.

    // The control printer, paper and orientation are read from and set on.
    ::VP* target() const;

    // The values as SavePrintSettings takes them.
    pagesetup::Choice choice() const;

    // The check made when the user leaves a margin box: false (after the
    // message) when its value lies outside its spin bar's range. A box that
    // holds no number passes; acceptance stores the unit's default for it.
    bool ValidateMargin(int index);

    // Builds the paper list for the target control's printer.
    void LoadPaperSizes();

    // The buttons: 0 accept, 1 close, 2 help.
    void cmdFun_Click(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void wireUi();
    void loadDialog();
    void printerChosen();
    void paperChosen();
    void orientationChosen();
    void spinMoved(int index);
    void marginTyped(int index);
    int spinMaximum() const;
    bool isPoints() const;

    Mode m_mode = Mode::OnItsOwn;
    QPointer<::VP> m_printWindowControl;
    bool m_filling = false;                   // lists being filled: their handlers wait

    static std::optional<Mode> s_requested;
};
