#pragma once

// Driving Qt's own file dialog from a test while its modal loop runs.

#include <QFileDialog>
#include <QLineEdit>
#include <QString>

// Types `name` into the dialog's file name field, as a user would. (QFileDialog::selectFile
// leaves the field alone while it has keyboard focus, which depends on window activation.)
inline bool type_file_name(QFileDialog& dialog, const QString& name)
{
    auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!edit)
        return false;
    edit->setText(name);
    return true;
}

// QFileDialog::accept is protected; the dialog's own slot runs through QDialog.
inline void press_accept(QFileDialog& dialog)
{
    static_cast<QDialog&>(dialog).accept();
}
