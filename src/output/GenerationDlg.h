#pragma once

#include "output/OutputOptions.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QRadioButton;
class QPushButton;

namespace tavol {

class FieldExchange;
class MessageService;
class OutputOptionsBox;

// The modal dialog that sets up an image generation: the paper size (read-only), the resolution
// and the output size in pixels, which follow each other as the user types, the output folder
// and file name, and the colour profile the picture is made in (empty: sRGB).
//
// It keeps one stored value per field. The caller sets the paper size, the resolution and the
// folder before running it and, on OK, reads the image size and the full path. Messages (a bad
// number, a missing name, a size beyond what can be generated, the replace question) go through
// the message service it is given.
// User-interface thread only.
class CGenerationDlg : public QDialog {
    Q_OBJECT
public:
    // The generated image's three values as the dialog stores them.
    struct ImageValues {
        double resolution = 0;
        int width = 0;
        int height = 0;
        friend bool operator==(const ImageValues&, const ImageValues&) = default;
    };
    enum class Field { Resolution, Width, Height };

    // The edit rule of the field the user typed into, on a paper of paperWidth x paperHeight cm:
    //   resolution r: w = round(W / 2.54 x r), h = round(r x (H / 2.54))
    //   width w:      h = round(H / W x w),    r = round(h / H x 2.54)
    //   height h:     w = round(W / H x h),    r = round(w / W x 2.54)
    // The typed value stays as it is; nothing is recomputed from the rounded resolution.
    // A paper side that is not a finite number above 0 computes nothing (the values come back as
    // they were), and a pixel count too large for the field shows as the largest int, which OK
    // refuses, so that no rule divides by zero or overflows.
    static ImageValues ApplyRule(double paperWidth, double paperHeight, ImageValues values, Field typed);

    // folder, one '/' and fileName; the folder's own trailing separators are not doubled ("/"
    // stays the root).
    static QString JoinPath(const QString& folder, const QString& fileName);

    static constexpr const char* kDefaultFileName = "*.jpg";
    static constexpr const char* kSizeRefused = "Please enter a resolution above 0 and an image width and height of 1 "
                                                "to 32767 pixels, at most 268435456 pixels in all";

    CGenerationDlg(MessageService& messages, QWidget* parent = nullptr);
    ~CGenerationDlg() override;

    // Fills the fields from the stored values, with the image size computed from the resolution,
    // and runs the dialog.
    int exec() override;

    // Stored values.
    double m_paper_width = 0;  // cm, set by the caller
    double m_paper_height = 0; // cm, set by the caller
    double m_resolution = 200; // dpi, set by the caller
    int m_image_width = 0;     // pixels
    int m_image_height = 0;    // pixels
    QString m_folder;          // set by the caller
    QString m_file_name = QString::fromLatin1(kDefaultFileName);
    QString m_full_path;       // built when the user confirms
    QString m_profile;         // the output ICC profile's path; empty for sRGB
    // The rest of the output options (intent, sharpening, marks), set by the caller, read on OK;
    // its printer profile is m_profile's.
    OutputOptions m_options;
    // A composition of several pages (m_page_count, set by the caller) makes a file of every
    // page, named after the file name with the page number (PageFiles::numbered), or of the
    // current page alone: m_every_page, the caller's choice shown first, the user's on OK.
    int m_page_count = 1;
    bool m_every_page = true;

    QLineEdit* paperWidthField() const { return m_paper_width_edit; }
    QLineEdit* paperHeightField() const { return m_paper_height_edit; }
    QLineEdit* resolutionField() const { return m_resolution_edit; }
    QLineEdit* widthField() const { return m_width_edit; }
    QLineEdit* heightField() const { return m_height_edit; }
    QLineEdit* folderField() const { return m_folder_edit; }
    QLineEdit* fileNameField() const { return m_file_name_edit; }
    QPushButton* chooseFolderButton() const { return m_choose_folder; }
    QLineEdit* profileField() const { return m_profile_edit; }
    QPushButton* chooseProfileButton() const { return m_choose_profile; }
    QPushButton* okButton() const { return m_ok; }
    OutputOptionsBox* optionsBox() const { return m_options_box; }
    QRadioButton* everyPageButton() const { return m_every_page_button; }
    QRadioButton* currentPageButton() const { return m_current_page_button; }

public slots:
    // Refuses, with a message and the dialog left open: an empty folder, the file name left at
    // "*.jpg", an image size that cannot be generated (which a typed resolution not above 0
    // gives), a colour profile that cannot be read or used, and an existing file the user does
    // not want replaced.
    void accept() override;

private:
    // Stored values to fields, or fields to stored values; false when a number did not parse
    // (reported, the stored value shown again, the fields after it left unread).
    bool UpdateData(bool saveAndValidate);
    void DoDataExchange(FieldExchange& dx);
    void OnTyped(Field field);
    void OnChooseFolder();
    void OnChooseProfile();
    // The dialog's own checks of the stored values at OK; false after the message.
    bool CheckValues();

    MessageService& m_messages;
    QLineEdit* m_paper_width_edit;
    QLineEdit* m_paper_height_edit;
    QLineEdit* m_resolution_edit;
    QLineEdit* m_width_edit;
    QLineEdit* m_height_edit;
    QLineEdit* m_folder_edit;
    QLineEdit* m_file_name_edit;
    QPushButton* m_choose_folder;
    QLineEdit* m_profile_edit;
    QPushButton* m_choose_profile;
    QLabel* m_pages_label = nullptr;
    QRadioButton* m_every_page_button;
    QRadioButton* m_current_page_button;
    OutputOptionsBox* m_options_box;
    QPushButton* m_ok;
};

} // namespace tavol
