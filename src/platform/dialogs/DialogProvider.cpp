/*
 * Shows Qt's file and folder dialogs from a FileDialogRequest, and keeps the one process-wide
 * provider that every dialog call goes through. A request's filters are put into Qt's "Description
 * (patterns)" form and joined, and the 1-based filter index picks the selected one; the dialog
 * then runs modally and yields the first chosen path, or empty. provider() and setProvider() share
 * a single static pointer, which is filled with a SystemDialogProvider whenever it is found empty.
 * ScopedDialogProvider swaps a provider in and puts the previous one back.
 */
#include "platform/dialogs/DialogProvider.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace dialogs {

namespace {

// Made on demand: after setProvider(nullptr), the next call here puts a new system provider in
// place, so callers never see null.
std::shared_ptr<DialogProvider>& current()
{
    static std::shared_ptr<DialogProvider> p;
    if (!p)
        p = std::make_shared<SystemDialogProvider>();
    return p;
}

QString joinedFilters(const QList<FileFilter>& filters)
{
    QStringList parts;
    for (const auto& f : filters)
        parts << qtFilter(f);
    return parts.join(u";;"_s);
}

QString selectedFilter(const FileDialogRequest& r)
{
    // An index outside 1..size falls back to the first filter: with two filters, an index of 0 or
    // 3 selects the first.
    if (r.filterIndex >= 1 && r.filterIndex <= r.filters.size())
        return qtFilter(r.filters.at(r.filterIndex - 1));
    return r.filters.isEmpty() ? QString() : qtFilter(r.filters.constFirst());
}

void prepare(QFileDialog& dialog, const FileDialogRequest& r)
{
    dialog.setWindowTitle(r.title);
    if (!r.initialDir.isEmpty())
        dialog.setDirectory(r.initialDir);
    if (!r.filters.isEmpty()) {
        dialog.setNameFilters(joinedFilters(r.filters).split(u";;"_s));
        dialog.selectNameFilter(selectedFilter(r));
    }
    if (!r.defaultExtension.isEmpty())
        dialog.setDefaultSuffix(r.defaultExtension);
}

QString run(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.constFirst();
}

} // namespace

QList<FileFilter> parseFilterText(const QString& text)
{
    QString t = text;
    // A NUL-separated text becomes a '|'-separated one: "Tệp (*.brx)" NUL "*.brx" NUL splits into
    // three parts, and the last part, empty and unpaired, is dropped, giving one filter.
    t.replace(QChar(0), u'|');
    const QStringList parts = t.split(u'|');
    QList<FileFilter> out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts.at(i).isEmpty() && parts.at(i + 1).isEmpty())
            continue;
        out.append(FileFilter{parts.at(i), parts.at(i + 1).trimmed()});
    }
    return out;
}

QString qtFilter(const FileFilter& filter)
{
    // Qt reads the patterns from the last parentheses of the text; a
    // description that already shows them in parentheses loses them here.
    static const QRegularExpression shown(u"\\s*\\([^()]*\\)\\s*$"_s);
    QString description = filter.description;
    description.remove(shown);
    QString patterns = filter.patterns;
    // Patterns separated by ';' become blank-separated: "*.a;*.b" gives "Tệp (*.a *.b)".
    patterns.replace(u';', u' ');
    return description.trimmed() + u" ("_s + patterns.simplified() + u')';
}

QString SystemDialogProvider::openFile(const FileDialogRequest& request)
{
    QFileDialog dialog(request.owner);
    prepare(dialog, request);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return run(dialog);
}

QString SystemDialogProvider::saveFile(const FileDialogRequest& request)
{
    QFileDialog dialog(request.owner);
    prepare(dialog, request);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Without confirmOverwrite, the dialog takes an existing name without asking.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    return run(dialog);
}

QString SystemDialogProvider::chooseFolder(QWidget* owner, const QString& title, const QString& startDir)
{
    return QFileDialog::getExistingDirectory(owner, title, startDir, QFileDialog::ShowDirsOnly);
}

ShellResult SystemDialogProvider::openUrl(const QUrl& url)
{
    if (QDesktopServices::openUrl(url))
        return {};
    // The shell's own code for "no application is associated with this".
    return ShellResult{false, 31, u"No application is associated with this address"_s};
}

std::shared_ptr<DialogProvider> provider()
{
    return current();
}

std::shared_ptr<DialogProvider> setProvider(std::shared_ptr<DialogProvider> p)
{
    auto previous = current();
    current() = std::move(p);
    return previous;
}

ScopedDialogProvider::ScopedDialogProvider(std::shared_ptr<DialogProvider> p)
    : m_previous(setProvider(std::move(p)))
{
}

ScopedDialogProvider::~ScopedDialogProvider()
{
    setProvider(std::move(m_previous));
}

} // namespace dialogs
