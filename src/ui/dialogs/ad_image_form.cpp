#include "dialogs/ad_image_form.h"
#include "workspace/window_memory.h"

#include "formats/atomic_file.h"
#include "formats/file_names.h"
#include "formats/image_io.h"
#include "prompter.h"
#include "standards/standard_container.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

namespace gradix {
namespace {

const QString PictureFilter = QStringLiteral(
    "All (*.jpg *.jpeg *.bmp);;Bitmaps (*.bmp);;JPG files (*.jpg);;JPEG files (*.jpeg)");

QFrame *SunkenPanel(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setGeometry(geometry);
    return panel;
}

} // namespace

TAdImageForm::TAdImageForm(QWidget *parent)
    : QDialog(parent)
{
    MakeFixedDialog(this, QStringLiteral("Эталоны"), 564, 405);
    setObjectName(QStringLiteral("AdImageForm"));

    QFrame *top = SunkenPanel(this, QStringLiteral("TopPanel"), QRect(4, 4, 556, 42));
    PlaceLabel(top, QStringLiteral("Стандарт"), 8, 4);
    m_stand = new QLabel(top);
    NameControl(m_stand, QStringLiteral("Stand"), QStringLiteral("Название стандарта"));
    m_stand->setGeometry(80, 4, 468, 16);
    PlaceLabel(top, QStringLiteral("Шкала"), 8, 22);
    m_scale = new QLabel(top);
    NameControl(m_scale, QStringLiteral("Scale"), QStringLiteral("Название шкалы"));
    m_scale->setGeometry(80, 22, 468, 16);

    QFrame *main = SunkenPanel(this, QStringLiteral("MainPanel"), QRect(4, 50, 556, 320));
    m_imageList = new QListWidget(main);
    NameControl(m_imageList, QStringLiteral("ImageList"), QStringLiteral("Эталоны шкалы"));
    m_imageList->setGeometry(8, 6, 212, 280);
    m_imageList->setSelectionMode(QAbstractItemView::SingleSelection);

    // Two arrow buttons in place of a spin button: up moves the selected image one place
    // towards the start, down one place towards the end.
    m_up = new QToolButton(main);
    NameControl(m_up, QStringLiteral("RePozitionUp"), QStringLiteral("Переместить вверх"));
    m_up->setToolTip(QStringLiteral("Переместить вверх"));
    m_up->setArrowType(Qt::UpArrow);
    m_up->setGeometry(222, 6, 20, 139);
    m_down = new QToolButton(main);
    NameControl(m_down, QStringLiteral("RePozitionDown"), QStringLiteral("Переместить вниз"));
    m_down->setToolTip(QStringLiteral("Переместить вниз"));
    m_down->setArrowType(Qt::DownArrow);
    m_down->setGeometry(222, 146, 20, 139);

    m_panelRef = new QLabel(main);
    NameControl(m_panelRef, QStringLiteral("PanelRef"), QStringLiteral("Изображение эталона"));
    ShowLabelValue(m_panelRef, QStringLiteral("НЕТ ИЗОБРАЖЕНИЯ"));
    m_panelRef->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_panelRef->setAlignment(Qt::AlignCenter);
    QFont caption = m_panelRef->font();
    caption.setBold(true);
    caption.setPixelSize(19);
    m_panelRef->setFont(caption);
    m_panelRef->setGeometry(243, 6, PanelSize, PanelSize);
    m_sImage = new QLabel(m_panelRef);
    NameControl(m_sImage, QStringLiteral("sImage"), QStringLiteral("Эталон"));
    m_sImage->setAlignment(Qt::AlignCenter);
    m_sImage->setGeometry(4, 4, PictureBox, PictureBox);
    m_sImage->hide();

    m_addButton = new QPushButton(QStringLiteral("Добавить"), main);
    NameControl(m_addButton, QStringLiteral("AddButton"), QStringLiteral("Добавить"));
    m_addButton->setGeometry(8, 290, 103, 25);
    m_addButton->setAutoDefault(false);
    m_delButton = new QPushButton(QStringLiteral("Удалить"), main);
    NameControl(m_delButton, QStringLiteral("DelButton"), QStringLiteral("Удалить"));
    m_delButton->setGeometry(117, 290, 103, 25);
    m_delButton->setAutoDefault(false);

    m_closeButton = new QPushButton(QStringLiteral("Закрыть"), this);
    NameControl(m_closeButton, QStringLiteral("CloseButton"), QStringLiteral("Закрыть"));
    m_closeButton->setGeometry(481, 375, 79, 25);

    connect(m_imageList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_filling && row >= 0) ImageListClick(row);
    });
    connect(m_up, &QToolButton::clicked, this, &TAdImageForm::RePozitionUpClick);
    connect(m_down, &QToolButton::clicked, this, &TAdImageForm::RePozitionDownClick);
    connect(m_addButton, &QPushButton::clicked, this, &TAdImageForm::AddButtonClick);
    connect(m_delButton, &QPushButton::clicked, this, &TAdImageForm::DelButtonClick);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TAdImageForm::SetStore(StandardContainer *store, Prompter *prompter)
{
    m_store = store;
    m_prompter = prompter;
}

void TAdImageForm::SetTitles(const QString &standardTitle, const QString &scaleTitle)
{
    ShowLabelValue(m_stand, standardTitle);
    ShowLabelValue(m_scale, scaleTitle);
}

void TAdImageForm::FormShow()
{
    RefreshImageList();
    ShowImage(m_store ? m_store->GetImagePath() : QString());
}

void TAdImageForm::ImageListClick(int row)
{
    if (!m_store) return;
    m_store->SetCurrentImage(row);
    ShowImage(m_store->GetImagePath());
}

void TAdImageForm::RePozitionUpClick()
{
    if (!m_store) return;
    m_store->MoveImage(-1);
    RefreshImageList();
}

void TAdImageForm::RePozitionDownClick()
{
    if (!m_store) return;
    m_store->MoveImage(+1);
    RefreshImageList();
}

void TAdImageForm::AddButtonClick()
{
    if (!m_store || !m_prompter) return;
    const QString folder = m_folders ? m_folders->StartFolder(FileDialogKind::ReferencePictures, m_pictureFolder)
                                     : m_pictureFolder;
    const QStringList files = m_prompter->openFiles(QStringLiteral("Открыть изображение"), folder, PictureFilter);
    if (files.isEmpty()) return;
    m_pictureFolder = QFileInfo(files.first()).absolutePath();
    if (m_folders) m_folders->Remember(FileDialogKind::ReferencePictures, files.first());

    const int scale = m_store->GetCurrentScaleIndex();
    int noRoom = 0;
    for (const QString &file : files) {
        if (m_store->GetImageCount(scale) >= StandardContainer::MaxImages) {
            ++noRoom;
            continue;
        }
        AddPicture(file);
    }
    if (noRoom > 0)
        m_prompter->error(QStringLiteral("В шкале может быть не более %1 эталонов. Не добавлено файлов: %2.")
                              .arg(StandardContainer::MaxImages)
                              .arg(noRoom));

    const int count = m_store->GetImageCount(scale);
    if (count > 0) m_store->SetCurrentImage(count - 1);
    RefreshImageList();
    ShowImage(m_store->GetImagePath());
}

bool TAdImageForm::AddPicture(const QString &file)
{
    const QString name = FileTitle(file);
    if (const Outcome usable = CheckNewItemName(name, StandardContainer::NameField, QStringLiteral("эталона")); !usable) {
        m_prompter->error(QStringLiteral("Файл %1 не добавлен. %2").arg(QDir::toNativeSeparators(file), usable.message()));
        return false;
    }
    if (!m_store->IsImageNameFree(name)) {
        m_prompter->notice(QStringLiteral("Изображение с таким именем уже существует!"), file);
        return false;
    }
    QString reason;
    const QImage picture = LoadImageFile(file, &reason);
    if (picture.isNull()) {
        if (reason.isEmpty())
            reason = QStringLiteral("Файл %1 не является изображением: добавляются файлы .bmp, .jpg и .jpeg.")
                         .arg(quotedFileName(file));
        m_prompter->error(reason);
        return false;
    }

    const QString folder = m_store->ScaleFolder(m_store->GetCurrentScaleIndex());
    const QString target = folder + QLatin1Char('/') + name + QStringLiteral(".bmp");
    QDir().mkpath(folder);
    if (const Outcome saved = SaveImageFile(picture, target); !saved) {
        m_prompter->error(saved.message());
        return false;
    }
    if (!m_store->AppendImage(name)) {
        QFile::remove(target);
        m_prompter->error(QStringLiteral("Эталон %1 не добавлен.").arg(quotedFileName(file)));
        return false;
    }
    RefreshImageList();
    return true;
}

void TAdImageForm::DelButtonClick()
{
    if (!m_store || !m_prompter) return;
    const QString path = m_store->GetImagePath();
    if (path.isEmpty()) return;
    const QString name = FileTitle(path);
    if (!m_prompter->question(QStringLiteral("Удалить эталон %1?").arg(name), QStringLiteral("Удаление эталона"))) return;

    QFile picture(path);
    if (picture.exists() && !picture.remove()) {
        m_prompter->error(QStringLiteral("Не удалось удалить файл %1: %2").arg(quotedFileName(path), picture.errorString()));
        return;
    }
    m_store->RemoveImage();
    if (RefreshImageList() == 0)
        ClearImage();
    else
        ShowImage(m_store->GetImagePath());
}

int TAdImageForm::RefreshImageList()
{
    const int count = FillImageList();
    m_addButton->setEnabled(count < StandardContainer::MaxImages);
    m_delButton->setEnabled(count >= 1);
    return count;
}

int TAdImageForm::FillImageList()
{
    m_filling = true;
    m_imageList->clear();
    const int scale = m_store ? m_store->GetCurrentScaleIndex() : 0;
    const int count = m_store ? m_store->GetImageCount(scale) : 0;
    if (count <= 0) {
        m_imageList->hide();
    } else {
        for (int j = 0; j < count; ++j) m_imageList->addItem(m_store->GetImageName(scale, j));
        int current = 0;
        int image = 0;
        m_store->GetCurrentIndices(current, image);
        m_imageList->setCurrentRow(image);
        m_imageList->show();
    }
    m_filling = false;
    return count;
}

void TAdImageForm::ShowImage(const QString &path)
{
    const QImage picture = path.isEmpty() || !QFileInfo::exists(path) ? QImage() : LoadImageFile(path);
    if (picture.isNull()) {
        ClearImage();
        return;
    }
    const FittedSize fitted = DrawFitted(picture.width(), picture.height(), PictureBox, PictureBox);
    const QImage scaled = picture.scaled(qMax(1, fitted.width), qMax(1, fitted.height), Qt::IgnoreAspectRatio,
                                         Qt::SmoothTransformation);
    m_sImage->setPixmap(QPixmap::fromImage(scaled));
    m_sImage->setGeometry((PanelSize - fitted.width) / 2, (PanelSize - fitted.height) / 2, fitted.width, fitted.height);
    m_sImage->show();
    // The caption lies hidden under the picture: the panel tells which reference it shows.
    const QString shown = QStringLiteral("Эталон %1").arg(QFileInfo(path).completeBaseName());
    m_panelRef->setAccessibleDescription(shown);
    m_sImage->setAccessibleDescription(shown);
}

void TAdImageForm::ClearImage()
{
    m_sImage->clear();
    m_sImage->hide();
    ShowLabelValue(m_panelRef, QStringLiteral("НЕТ ИЗОБРАЖЕНИЯ"));
}

bool RunReferenceImages(TAdImageForm &form, StandardContainer &store, Prompter &prompter,
                        const QString &standardTitle, const QString &scaleTitle,
                        const ShowDialog<TAdImageForm> &show)
{
    if (store.GetScaleCount() <= 0) return false;
    // Pictures added to a read-only standard would stay on disk while its file, never
    // written, forgets them.
    if (const Outcome editable = store.CheckEditable(); !editable) {
        prompter.error(editable.message());
        return false;
    }
    form.SetTitles(standardTitle, scaleTitle);
    form.SetStore(&store, &prompter);
    form.FormShow();
    show(form);
    if (const Outcome saved = store.SaveStandard(); !saved) prompter.error(saved.message());
    return true;
}

} // namespace gradix
