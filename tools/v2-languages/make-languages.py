#!/usr/bin/env python3
"""Writes ORVO2SE's built-in languages, programs/ORVO2SE/data/ENG.lng and
RUS.lng: UTF-16LE INI texts with a byte-order mark, both with the same
sections and keys. A form that gains a component adds its key here in both
languages; test_v2_Toolkit fails on a text that is missing or empty.

    python3 tools/v2-languages/make-languages.py programs/ORVO2SE/data
"""
import struct
import sys
from pathlib import Path

# (key, English, Russian) per section, in file order.
MESSAGES = [
    ("1", "Optimized: ", "Оптимизировано: "),
    ("2", "File Size: ", "Размер файла: "),
    ("3", "Element: ", "Элемент: "),
    ("4", "Skin was changed. Do you want to save changes?", "Скин изменён. Сохранить изменения?"),
    ("5", "Data Size:", "Размер данных:"),
    ("6", "Can't find destination container", "Не найден контейнер для нового элемента"),
]

SECTIONS = [
    ("ORVOSEModeForm", [
        ("rbCustomSkin", "Custom Skin Mode", "Обычный скин"),
        ("rbAllInOneMode", "All In One Mode", "Режим «всё в одном»"),
        ("bLoadFromFile", "Load From File", "Загрузить из файла"),
        ("bOk", "Ok", "ОК"),
    ]),
    ("ORVOSEAllInOneSettingsForm", [
        ("cbDisableSizing", "Disable Main Window Sizing", "Запретить изменение размера главного окна"),
        ("cbMinSize", "Minimal Window Size", "Минимальный размер окна"),
        ("lbTimes", "\u0425", "\u0425"),
        ("btnOk", "Ok", "ОК"),
    ]),
    ("ORVOSEAbout", [
        ("lbProduct", "ORVO2: SkinEditor", "ORVO2: SkinEditor"),
        ("bOk", "Ok", "ОК"),
    ]),
    ("ORVOSEMainForm", [
        ("miSkin", "Skin", "Скин"),
        ("miEdit", "Edit", "Правка"),
        ("miView", "View", "Вид"),
        ("miLanguage", "Language", "Язык"),
        ("miHelp", "?", "?"),
        ("miNewSkin", "New Skin", "Новый скин"),
        ("actOpenSkin", "Open Skin", "Открыть скин"),
        ("actOpenSkin.h", "Open Skin", "Открыть скин"),
        ("actSaveSkin", "Save Skin", "Сохранить скин"),
        ("actSaveSkin.h", "Save Skin", "Сохранить скин"),
        ("actSaveAs", "Save Skin As...", "Сохранить скин как..."),
        ("miExit", "Exit", "Выход"),
        ("miAIOSettings", "All-In-One Settings", "Настройки «всё в одном»"),
        ("miEditLayout", "Layout", "Раскладка"),
        ("actSkinColors", "Skin Colors", "Цвета скина"),
        ("actSkinColors.h", "Skin Colors", "Цвета скина"),
        ("actSkinFonts", "Skin Fonts", "Шрифты скина"),
        ("actSkinFonts.h", "Skin Fonts", "Шрифты скина"),
        ("actSkinInfo", "Information about skin", "Информация о скине"),
        ("actSkinInfo.h", "Information about skin", "Информация о скине"),
        ("miDesktopColor", "Desktop Color", "Цвет рабочей области"),
        ("miShowColorFromCursor", "Show color from cursor", "Показывать цвет под курсором"),
        ("miUndockPlaylist", "Undock Playlist", "Отстыковать плейлист"),
        ("miAbout", "About", "О программе"),
        ("actManual", "Manual", "Руководство"),
        ("miHomePage", "Home page", "Домашняя страница"),
        ("actMakeClone", "Make Clone", "Создать клон"),
        ("actRemoveClone", "Remove Clone", "Удалить клон"),
        ("actHideElement", "Hide Element", "Скрыть элемент"),
        ("actCopy", "Copy parameters", "Копировать параметры"),
        ("actPaste", "Paste parameters", "Вставить параметры"),
        ("miMakeVisible", "Make Visible", "Сделать видимым"),
        ("lbAllInOnModeWarning", "The skin is in all-in-one mode: the playlist and the equalizer are parts of the main window.",
         "Скин в режиме «всё в одном»: плейлист и эквалайзер входят в главное окно."),
        ("lbProperties", "Properties", "Свойства"),
        ("LZoom", "Zoom:", "Масштаб:"),
        ("cbShowCells", "Show Cells", "Сетка"),
    ]),
    ("ORVOSEMainForm.PropertiesView", [
        ("c[0]", "Name", "Имя"),
        ("c[1]", "Value", "Значение"),
    ]),
]

# The hints of the skin elements on the three desktop frames.
MAIN_FRAME = [
    ("btnPlaylistsListMenu", "Menu of the playlists", "Меню списка плейлистов"),
    ("EqualizerFrame", "Equalizer window", "Окно эквалайзера"),
    ("TempoSlider", "Tempo slider", "Регулятор темпа"),
    ("Speed", "Speed switch", "Переключатель скорости"),
    ("Reverb", "Reverb switch", "Переключатель реверберации"),
    ("PreAmp", "Preamplifier slider", "Регулятор предусилителя"),
    ("PitchSlider", "Pitch slider", "Регулятор высоты тона"),
    ("LiB", "Library button", "Кнопка библиотеки"),
    ("HideBtn", "Hide button", "Кнопка скрытия"),
    ("Flanger", "Flanger switch", "Переключатель флэнджера"),
    ("EQSwitch", "Equalizer switch", "Переключатель эквалайзера"),
    ("Echo", "Echo switch", "Переключатель эха"),
    ("DSPBox", "Effects list", "Список эффектов"),
    ("Chorus", "Chorus switch", "Переключатель хоруса"),
    ("CFG", "Effects settings button", "Кнопка настроек эффектов"),
    ("balance", "Balance slider", "Регулятор баланса"),
] + [("ORVOSlider%d" % n, "Equalizer band %d" % n, "Полоса эквалайзера %d" % n) for n in range(1, 19)] + [
    ("ORVOEQDisplay", "Equalizer display", "Дисплей эквалайзера"),
    ("PlaylistFrame", "Playlist window", "Окно плейлиста"),
    ("TopPanel", "Top panel", "Верхняя панель"),
    ("BottomPanel", "Bottom panel", "Нижняя панель"),
    ("AddBtn", "Add button", "Кнопка добавления"),
    ("DelBtn", "Remove button", "Кнопка удаления"),
    ("MiscBtn", "Miscellaneous button", "Кнопка прочих команд"),
    ("FindBtn", "Find button", "Кнопка поиска"),
    ("SortBtn", "Sort button", "Кнопка сортировки"),
    ("PlsManBtn", "Playlist manager button", "Кнопка менеджера плейлистов"),
    ("PrevPLS", "Previous playlist button", "Кнопка предыдущего плейлиста"),
    ("NextPLS", "Next playlist button", "Кнопка следующего плейлиста"),
    ("QuickSearchBtn", "Quick search button", "Кнопка быстрого поиска"),
    ("Bookmarks", "Bookmarks button", "Кнопка закладок"),
    ("SizeLabel", "Size of the playlist", "Размер плейлиста"),
    ("LengthLabel", "Length of the playlist", "Длительность плейлиста"),
    ("CountLabel", "Number of tracks", "Число треков"),
    ("QuickSearch", "Quick search field", "Поле быстрого поиска"),
    ("PlaylistBox", "Playlist", "Плейлист"),
    ("TabCtrl", "Playlist tabs", "Вкладки плейлистов"),
    ("Container", "Container", "Контейнер"),
    ("MainFrame", "Main window", "Главное окно"),
    ("iTitle", "Title", "Название"),
    ("ACBtn", "Auto-close button", "Кнопка автозакрытия"),
    ("ORVOOptions", "Options button", "Кнопка настроек"),
    ("BalanceSlider", "Balance slider", "Регулятор баланса"),
    ("BRINFO", "Bit rate", "Битрейт"),
    ("CapRadio", "Radio recording button", "Кнопка записи радио"),
    ("CloseBtn", "Close button", "Кнопка закрытия"),
    ("DSPBtn", "Effects button", "Кнопка эффектов"),
    ("EQBtn", "Equalizer button", "Кнопка эквалайзера"),
    ("FileCopy", "Copy file button", "Кнопка копирования файла"),
    ("FileInfo", "File information button", "Кнопка информации о файле"),
    ("HelpBtn", "Help button", "Кнопка справки"),
    ("iAlbum", "Album", "Альбом"),
    ("iArtist", "Artist", "Исполнитель"),
    ("iGenre", "Genre", "Жанр"),
    ("MenuBtn", "Menu button", "Кнопка меню"),
    ("VolumeBar", "Volume slider", "Регулятор громкости"),
    ("VisualBtn", "Visualization button", "Кнопка визуализации"),
    ("VisPrev", "Previous visualization", "Предыдущая визуализация"),
    ("VisNext", "Next visualization", "Следующая визуализация"),
    ("Utils", "Utilities button", "Кнопка утилит"),
    ("ToTrayBtn", "Minimize to tray button", "Кнопка сворачивания в трей"),
    ("time", "Time display", "Дисплей времени"),
    ("TagEditBtn", "Tag editor button", "Кнопка редактора тегов"),
    ("TagEdit", "Tag editor", "Редактор тегов"),
    ("StopBtn", "Stop button", "Кнопка остановки"),
    ("StayOnTop", "Stay on top button", "Кнопка «поверх всех окон»"),
    ("SRINFO", "Sample rate", "Частота дискретизации"),
    ("SpeedSlider", "Speed slider", "Регулятор скорости"),
    ("SleepTime", "Sleep timer display", "Дисплей таймера сна"),
    ("SleepBtn", "Sleep timer button", "Кнопка таймера сна"),
    ("Shuffle", "Shuffle button", "Кнопка перемешивания"),
    ("Repeat_", "Repeat button", "Кнопка повтора"),
    ("RecBtn", "Record button", "Кнопка записи"),
    ("PrevBtn", "Previous track button", "Кнопка предыдущего трека"),
    ("PlsOpt", "Playlist options button", "Кнопка настроек плейлиста"),
    ("PlsBtn", "Playlist button", "Кнопка плейлиста"),
    ("PlayPauseBtn", "Play or pause button", "Кнопка воспроизведения или паузы"),
    ("PlayBtn", "Play button", "Кнопка воспроизведения"),
    ("PauseBtn", "Pause button", "Кнопка паузы"),
    ("OpenBtn", "Open button", "Кнопка открытия"),
    ("NextBtn", "Next track button", "Кнопка следующего трека"),
    ("MuteBtn", "Mute button", "Кнопка отключения звука"),
    ("seekbar", "Seek bar", "Полоса перемотки"),
    ("PlayerMode", "Player mode display", "Дисплей режима плеера"),
    ("btnABRepeat", "A-B repeat button", "Кнопка повтора A-B"),
    ("Infobar", "Information bar", "Информационная строка"),
    ("MultiDisplay", "Multi display", "Мультидисплей"),
    ("Spectrum", "Spectrum display", "Дисплей спектра"),
    ("PlsClose", "Playlist close button", "Кнопка закрытия плейлиста"),
    ("PlsMenu", "Playlist menu button", "Кнопка меню плейлиста"),
]
# Elements whose caption is translated too.
MAIN_FRAME_CAPTIONS = {
    "DSPBox": ("Effects", "Эффекты"),
    "QuickSearch": ("Quick search", "Быстрый поиск"),
    "PlaylistBox": ("Playlist", "Плейлист"),
    "iTitle": ("Title", "Название"),
    "iAlbum": ("Album", "Альбом"),
    "iArtist": ("Artist", "Исполнитель"),
    "iGenre": ("Genre", "Жанр"),
}

TRAY_FRAME = [
    ("TrayPlay", "Play button", "Кнопка воспроизведения"),
    ("TrayPause", "Pause button", "Кнопка паузы"),
    ("TrayStop", "Stop button", "Кнопка остановки"),
    ("TrayPrev", "Previous track button", "Кнопка предыдущего трека"),
    ("TrayNext", "Next track button", "Кнопка следующего трека"),
    ("TrayOpen", "Open button", "Кнопка открытия"),
    ("TrayRoll", "Roll up button", "Кнопка сворачивания"),
    ("TrayVol", "Volume slider", "Регулятор громкости"),
    ("TraySeek", "Seek bar", "Полоса перемотки"),
    ("TrayLC", "Left corner", "Левый угол"),
    ("TrayRC", "Right corner", "Правый угол"),
    ("TrayDHFI", "File information button", "Кнопка информации о файле"),
    ("TraySot", "Stay on top button", "Кнопка «поверх всех окон»"),
    ("TrayOpt", "Options button", "Кнопка настроек"),
    ("TrayCPY", "Copy file button", "Кнопка копирования файла"),
    ("TrayRnd", "Shuffle button", "Кнопка перемешивания"),
    ("TrayRep", "Repeat button", "Кнопка повтора"),
    ("TraySleepBtn", "Sleep timer button", "Кнопка таймера сна"),
    ("TraySleepTime", "Sleep timer display", "Дисплей таймера сна"),
    ("TrayTime", "Time display", "Дисплей времени"),
    ("TrayKHZ", "Sample rate", "Частота дискретизации"),
    ("TrayStatus", "Player state", "Состояние плеера"),
    ("TrayKBPS", "Bit rate", "Битрейт"),
    ("TrayRS", "Running text", "Бегущая строка"),
]

QFI_FRAME = [
    ("QFIClient", "Client area", "Клиентская область", None),
    ("QFIAlbum", "Album", "Альбом", ("Album", "Альбом")),
    ("QFIArtist", "Artist", "Исполнитель", ("Artist", "Исполнитель")),
    ("QFIDuration", "Duration", "Длительность", ("Duration", "Длительность")),
    ("QFIYear", "Year", "Год", ("Year", "Год")),
    ("QFIGenre", "Genre", "Жанр", ("Genre", "Жанр")),
    ("QFIFileInfo", "File information", "Информация о файле", ("File information", "Информация о файле")),
    ("QFIFileName", "File name", "Имя файла", ("File name", "Имя файла")),
    ("QFIEditTags", "Tag editor button", "Кнопка редактора тегов", None),
    ("QFIClose", "Close button", "Кнопка закрытия", None),
    ("QFICopyFileInfo", "Copy file information button", "Кнопка копирования информации о файле", None),
    ("QFICopyFile", "Copy file button", "Кнопка копирования файла", None),
    ("QFITitle", "Title", "Название", ("Title", "Название")),
    ("QFIRating", "Rating", "Рейтинг", None),
    ("QFICover", "Cover art", "Обложка", None),
]

SECTIONS_AFTER_FRAMES = [
    ("ORVOSESkinColors", [
        ("gbPopupMenu", "Popup Menu", "Всплывающее меню"),
        ("bFont", "Font", "Шрифт"),
        ("bOpenMenuTexture", "Open", "Открыть"),
        ("bSaveMenuTexture", "Save", "Сохранить"),
        ("gbImageList", "Image List", "Картинки меню"),
        ("bLoadImageList", "Load", "Загрузить"),
        ("bSaveImageList", "Save", "Сохранить"),
        ("bRemoveImageList", "Remove", "Удалить"),
        ("bResetImageList", "Reset", "Сбросить"),
        ("miNormalFont", "Normal Font", "Обычный шрифт"),
        ("miActiveFont", "Active Font", "Активный шрифт"),
        ("miDisabledFont", "Disabled Font", "Шрифт недоступных"),
        ("miStateColor", "State Color", "Цвет состояния"),
        ("gbHintsColors", "Hints Colors", "Цвета подсказок"),
        ("bInfoBorderColor", "Solid Border", "Сплошная рамка"),
        ("bInfoHintColor", "Content 1", "Фон 1"),
        ("bHintColor", "Content 2", "Фон 2"),
        ("bLiteBorder", "Lite Border", "Светлая рамка"),
        ("bHintText", "Normal Text", "Обычный текст"),
        ("bHintGrayText", "Gray Text", "Серый текст"),
        ("gbBookmarkColors", "Bookmark Menu Colors", "Цвета меню закладок"),
        ("bBMColorFont", "Text: Line 1", "Текст: строка 1"),
        ("bBMColorFont2", "Text: Line 2", "Текст: строка 2"),
        ("bBMColorContent", "Content", "Фон"),
        ("bBMColorBorder", "Solid Border", "Сплошная рамка"),
        ("bBMSelectionColor", "Selection", "Выделение"),
        ("bApply", "Apply", "Применить"),
        ("bCancel", "Cancel", "Отмена"),
    ]),
    ("ORVOSESkinInfoForm", [
        ("lbSkinName", "Skin Name", "Название скина"),
        ("lbAuthor", "Author", "Автор"),
        ("lbDetails", "Details", "Подробности"),
        ("lbPreviewNote", "Preview Image must be 120 x 90", "Картинка предпросмотра — 120 x 90"),
        ("bOpenPreview", "Open", "Открыть"),
        ("bSavePreview", "Save", "Сохранить"),
        ("bClose", "Close", "Закрыть"),
    ]),
    ("ORVOSESkinFontsForm", [
        ("bAddFont", "Add Font", "Добавить шрифт"),
        ("bRemoveFont", "Remove Font", "Удалить шрифт"),
        ("bClearAll", "Clear All", "Удалить все"),
        ("bClose", "Close", "Закрыть"),
    ]),
    ("ORVOSESkinFontsForm.lvFonts", [
        ("c[0]", "Font", "Шрифт"),
    ]),
    ("ORVOBitmapProperty", [
        ("lbImageSize", "Size (%d x %d)", "Размер (%d x %d)"),
        ("lbWarning", "The picture has no alpha channel: magenta is transparent.",
         "У картинки нет альфа-канала: пурпурный цвет прозрачен."),
        ("gpMargines", "Margins", "Поля"),
        ("bResetMargines", "Reset", "Сбросить"),
        ("gbStretchMode", "Stretch mode", "Режим растяжения"),
        ("gbTileParams", "Tile parameters", "Параметры мозаики"),
        ("lbLeft", "Left:", "Слева:"),
        ("lbRight", "Right:", "Справа:"),
        ("B2.h", "Load Picture", "Загрузить картинку"),
        ("bSave.h", "Save Picture", "Сохранить картинку"),
        ("bDelete.h", "Delete Picture", "Удалить картинку"),
        ("bCopy.h", "Copy", "Копировать"),
        ("bPaste.h", "Paste", "Вставить"),
        ("BEx.h", "Canvas Color", "Цвет холста"),
        ("B1.h", "Ok", "ОК"),
    ]),
    ("ORVOBitmapProperty.cbStretchMode", [
        ("i[0]", "Stretch", "Растянуть"),
        ("i[1]", "Tile", "Замостить"),
        ("i[2]", "Center", "По центру"),
    ]),
    ("ORVOFontPropertyEditor", [
        ("lbPreview", "Text Preview", "Образец текста"),
        ("cbBold", "Bold", "Жирный"),
        ("cbItalic", "Italic", "Курсив"),
        ("cbUnderline", "Underline", "Подчёркнутый"),
        ("cbStrikeOut", "StrikeOut", "Зачёркнутый"),
        ("bOk", "Ok", "ОК"),
        ("bCancel", "Cancel", "Отмена"),
    ]),
    ("ORVOFontPropertyEditor.lvFontList", [
        ("c[0]", "Font", "Шрифт"),
    ]),
    # Sizes in points: the same numbers in every language.
    ("ORVOFontPropertyEditor.cbFontSize", [
        ("i[%d]" % i, size, size) for i, size in enumerate(
            ["8", "9", "10", "11", "12", "13", "14", "16", "18", "20", "24", "32", "36"])
    ]),
    ("ORVOSELayoutEditForm", [
        ("bAddContainer.h", "Add Container", "Добавить контейнер"),
        ("bRemoveContainer.h", "Remove Container", "Удалить контейнер"),
        ("gpItemAlignment", "Container Alignment", "Выравнивание контейнера"),
        ("lbWarning", "Minimal sizes of each layout item depends from selected texture",
         "Минимальные размеры элементов раскладки зависят от выбранной текстуры"),
        ("bOk", "Close", "Закрыть"),
    ]),
    ("ORVOSELayoutEditForm.cbAlignment", [
        ("i[0]", "Bottom", "Снизу"),
        ("i[1]", "Client", "Всё оставшееся"),
        ("i[2]", "Left", "Слева"),
        ("i[3]", "Right", "Справа"),
        ("i[4]", "Top", "Сверху"),
    ]),
]


def frame_keys(elements, captions):
    keys = []
    for name, en, ru in elements:
        keys.append((name + ".h", en, ru))
        if name in captions:
            keys.append((name, *captions[name]))
    return keys


# A frame's own caption is its desktop tab's text, which is 150 pixels wide.
FRAME_CAPTIONS = {
    "ORVOSEMainDesktopFrame": ("Main & EQ Windows", "Плеер и эквалайзер"),
    "ORVOSETCDesktopFrame": ("Tray Control Window", "Управление из трея"),
    "ORVOSEQFIDesktopFrame": ("Quick File Info Window", "Информация о файле"),
}


def all_sections():
    qfi = [(n, e, r) for n, e, r, _ in QFI_FRAME]
    qfi_captions = {n: c for n, _, _, c in QFI_FRAME if c}
    frames = [("ORVOSEMainDesktopFrame", frame_keys(MAIN_FRAME, MAIN_FRAME_CAPTIONS)),
              ("ORVOSETCDesktopFrame", frame_keys(TRAY_FRAME, {})),
              ("ORVOSEQFIDesktopFrame", frame_keys(qfi, qfi_captions))]
    return ([("MSG", MESSAGES)] + SECTIONS
            + [(name, [("Caption", *FRAME_CAPTIONS[name])] + keys) for name, keys in frames]
            + SECTIONS_AFTER_FRAMES)


def flag_icon(rows):
    """A 16 x 16 24-bit ICO; rows(y) gives the 16 (r, g, b) of row y from the top."""
    size = 16
    xor = b"".join(bytes(c for r, g, b in rows(y) for c in (b, g, r)) for y in reversed(range(size)))
    mask = bytes(4 * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 24, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", size, size, 0, 0, 1, 24, len(image), 22)
    return (directory + image).hex().upper()


def english_rows(y):
    white, red = (255, 255, 255), (204, 0, 0)
    return [red if y in (7, 8) or x in (7, 8) else white for x in range(16)]


def russian_rows(y):
    colour = (255, 255, 255) if y < 5 else (0, 57, 166) if y < 11 else (213, 43, 30)
    return [colour] * 16


def write(path, header, column):
    lines = ["[FILE]"] + ["%s=%s" % kv for kv in header] + [""]
    for name, keys in all_sections():
        lines.append("[%s]" % name)
        lines += ["%s=%s" % (key, texts[column]) for key, *texts in keys]
        lines.append("")
    path.write_bytes(b"\xff\xfe" + "\r\n".join(lines).encode("utf-16-le"))


def main():
    folder = Path(sys.argv[1])
    write(folder / "ENG.lng", [("Icon", flag_icon(english_rows)), ("Name", "English")], 0)
    write(folder / "RUS.lng", [("Icon", flag_icon(russian_rows)), ("Name", "Русский"), ("ANSICP", "1251")], 1)


if __name__ == "__main__":
    main()
