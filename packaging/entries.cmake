# What each program's desktop entry and software-centre page say, in English and in French:
#   <program>_GENERIC, _COMMENT, _KEYWORDS, _DESCRIPTION (and the same with _FR), _MIME
# The comment is also the page's summary. Keywords and types end each in ";", as in the entry.

set(ravelin_GENERIC "GIF to BMP converter")
set(ravelin_GENERIC_FR "Conversion Gif-Bmp")
set(ravelin_COMMENT "Convert GIF pictures to BMP, one at a time or a whole folder")
set(ravelin_COMMENT_FR "Convertit des images GIF en BMP, une à une ou tout un dossier")
set(ravelin_KEYWORDS "GIF;BMP;bitmap;convert;converter;picture;image;")
set(ravelin_KEYWORDS_FR "GIF;BMP;bitmap;convertir;conversion;image;photo;")
set(ravelin_MIME "image/gif;")
set(ravelin_DESCRIPTION
    "Ravelin converts a GIF picture to a 24-bit BMP and shows the result scaled to the screen, \
with its width and height in pixels. It can also convert every GIF of a folder, one file per \
press of « Suivant », and lists the files that failed. The BMP files go to the folder \
windows/temp/GifBmp of the suite's drive C:, which must not exist when the program starts.")
set(ravelin_DESCRIPTION_FR
    "Ravelin convertit une image GIF en BMP 24 bits et montre le résultat à l'échelle de \
l'écran, avec sa largeur et sa hauteur en pixels. Il convertit aussi tous les GIF d'un dossier, \
un fichier par appui sur « Suivant », et liste les fichiers en échec. Les BMP vont dans le \
dossier windows/temp/GifBmp du lecteur C: de la suite, qui ne doit pas exister au lancement.")

set(tassock_GENERIC "GIF simplifier")
set(tassock_GENERIC_FR "Simplification de Gif")
set(tassock_COMMENT "Simplify complex GIF files and list at exit those that were not converted")
set(tassock_COMMENT_FR "Simplifie des fichiers GIF et signale en fin de séance ceux qui manquent")
set(tassock_KEYWORDS "GIF;simplify;convert;converter;picture;image;animation;")
set(tassock_KEYWORDS_FR "GIF;simplifier;convertir;conversion;image;animation;")
set(tassock_MIME "image/gif;")
set(tassock_DESCRIPTION
    "Tassock turns GIF files, one or a whole folder, into simple GIFs: one non-interlaced \
picture covering the screen and one colour table. The results take numbered short names in the \
folder windows/temp of the suite's drive C:. When its window closes, Tassock lists the \
conversions whose result is missing.")
set(tassock_DESCRIPTION_FR
    "Tassock transforme des fichiers GIF, un seul ou tout un dossier, en GIF simples : une \
seule image non entrelacée couvrant l'écran et une seule table de couleurs. Les résultats \
prennent des noms courts numérotés dans le dossier windows/temp du lecteur C: de la suite. À la \
fermeture de sa fenêtre, Tassock liste les conversions dont le résultat manque.")

set(quorlen_GENERIC "GIF and JPEG converter")
set(quorlen_GENERIC_FR "Conversion Gif-Jpeg")
set(quorlen_COMMENT "Convert GIF to JPEG at a chosen quality, or JPEG to GIF")
set(quorlen_COMMENT_FR "Convertit des GIF en JPEG à la qualité choisie, ou des JPEG en GIF")
set(quorlen_KEYWORDS "GIF;JPEG;JPG;quality;convert;converter;picture;image;photo;")
set(quorlen_KEYWORDS_FR "GIF;JPEG;JPG;qualité;convertir;conversion;image;photo;")
set(quorlen_MIME "image/gif;image/jpeg;")
set(quorlen_DESCRIPTION
    "Quorlen converts a GIF picture to JPEG at the quality chosen on a slider, from 0 to 100, \
or a JPEG photo to a GIF of at most 256 dithered colours. With « Multifichier » it converts \
every file of that kind in the chosen file's folder. The results are written beside the \
chosen files, and an existing file is never replaced.")
set(quorlen_DESCRIPTION_FR
    "Quorlen convertit une image GIF en JPEG à la qualité choisie sur un curseur, de 0 à \
100, ou une photo JPEG en GIF de 256 couleurs tramées au plus. Avec « Multifichier », il \
convertit tous les fichiers de ce type du dossier du fichier choisi. Les résultats sont écrits \
à côté des fichiers choisis, sans jamais remplacer un fichier existant.")

set(morvath_GENERIC "GIF to WPG converter")
set(morvath_GENERIC_FR "Conversion Gif-Wpg")
set(morvath_COMMENT "Convert a GIF picture to a black-and-white WPG picture")
set(morvath_COMMENT_FR "Convertit une image GIF en image WPG noir et blanc")
set(morvath_KEYWORDS "GIF;WPG;black and white;dither;convert;converter;picture;image;")
set(morvath_KEYWORDS_FR "GIF;WPG;noir et blanc;tramage;convertir;conversion;image;")
set(morvath_MIME "image/gif;")
set(morvath_DESCRIPTION
    "Morvath converts a GIF picture to a dithered black-and-white WPG picture, written beside \
the GIF, and says in which folder the result lies. When the conversion fails, the window shows \
the reason.")
set(morvath_DESCRIPTION_FR
    "Morvath convertit une image GIF en image WPG noir et blanc tramée, écrite à côté du GIF, \
et indique dans quel dossier se trouve le résultat. Quand la conversion échoue, la fenêtre en \
donne la raison.")
