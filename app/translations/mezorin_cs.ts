<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="cs" sourcelanguage="cs_CZ">
<context>
    <name>HeightsDialog</name>
    <message>
        <source>Výška první vrstevnice:</source>
        <translation>Výška první vrstevnice:</translation>
    </message>
    <message>
        <source>Interval:</source>
        <translation>Interval:</translation>
    </message>
    <message>
        <source>Výška vrstevnice:</source>
        <translation>Výška vrstevnice:</translation>
    </message>
</context>
<context>
    <name>Message</name>
    <message>
        <source>cannot open %1: the image is %2 x %3 pixels, beyond the limit of 2147483647 pixels</source>
        <translation>nelze otevřít %1: obrázek má %2 × %3 pixelů, víc než mez 2147483647 pixelů</translation>
    </message>
    <message>
        <source>cannot open %1: %2</source>
        <translation>nelze otevřít %1: %2</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>nelze číst %1: %2</translation>
    </message>
    <message>
        <source>cannot open %1: not a PNG, TIFF, BMP, PBM/PGM/PPM or JPEG image</source>
        <translation>nelze otevřít %1: není to obrázek PNG, TIFF, BMP, PBM/PGM/PPM ani JPEG</translation>
    </message>
    <message>
        <source>cannot open %1: reading %2 images needs GDAL, and this program was built without it</source>
        <translation>nelze otevřít %1: ke čtení obrázků %2 je potřeba GDAL a tento program byl sestaven bez něj</translation>
    </message>
    <message>
        <source>cannot open %1: reading %2 images needs the Qt image format plugins (Debian package qt6-image-formats-plugins)</source>
        <translation>nelze otevřít %1: ke čtení obrázků %2 jsou potřeba zásuvné moduly Qt pro obrazové formáty (balíček Debianu qt6-image-formats-plugins)</translation>
    </message>
    <message>
        <source>cannot read the image %1: %2</source>
        <translation>nelze přečíst obrázek %1: %2</translation>
    </message>
    <message>
        <source>damaged or not enough memory</source>
        <translation>je poškozený, nebo nestačí paměť</translation>
    </message>
    <message>
        <source>not enough memory to read %1</source>
        <translation>na čtení %1 nestačí paměť</translation>
    </message>
    <message>
        <source>the image is %1 x %2 pixels, beyond the limit of 2147483647 pixels</source>
        <translation>obrázek má %1 × %2 pixelů, víc než mez 2147483647 pixelů</translation>
    </message>
    <message>
        <source>invalid raster size %1 x %2</source>
        <translation>neplatná velikost rastru %1 × %2</translation>
    </message>
    <message>
        <source>not enough memory for a raster of %1 x %2 pixels (%3 MiB)</source>
        <translation>na raster %1 × %2 pixelů (%3 MiB) nestačí paměť</translation>
    </message>
    <message>
        <source>cannot export to %1: %2</source>
        <translation>nelze exportovat do %1: %2</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>je to složka</translation>
    </message>
    <message>
        <source>cannot render %1: the raster is empty</source>
        <translation>nelze vykreslit %1: raster je prázdný</translation>
    </message>
    <message>
        <source>not enough memory for a picture of the raster</source>
        <translation>na obrázek rastru nestačí paměť</translation>
    </message>
    <message>
        <source>there is nothing to draw: the raster is empty</source>
        <translation>není co kreslit: raster je prázdný</translation>
    </message>
    <message>
        <source>cannot encode the picture as PNG</source>
        <translation>obrázek nelze zakódovat jako PNG</translation>
    </message>
    <message>
        <source>not enough memory to draw the view</source>
        <translation>na vykreslení pohledu nestačí paměť</translation>
    </message>
    <message>
        <source>No such file or directory</source>
        <translation>soubor nebo složka neexistuje</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>přístup odepřen</translation>
    </message>
    <message>
        <source>Operation not permitted</source>
        <translation>operace není povolena</translation>
    </message>
    <message>
        <source>Is a directory</source>
        <translation>je to složka</translation>
    </message>
    <message>
        <source>Not a directory</source>
        <translation>není to složka</translation>
    </message>
    <message>
        <source>No space left on device</source>
        <translation>na zařízení nezbývá místo</translation>
    </message>
    <message>
        <source>Read-only file system</source>
        <translation>souborový systém je jen pro čtení</translation>
    </message>
    <message>
        <source>File exists</source>
        <translation>soubor už existuje</translation>
    </message>
    <message>
        <source>Input/output error</source>
        <translation>chyba vstupu či výstupu</translation>
    </message>
    <message>
        <source>File name too long</source>
        <translation>název souboru je příliš dlouhý</translation>
    </message>
    <message>
        <source>Too many levels of symbolic links</source>
        <translation>příliš mnoho úrovní symbolických odkazů</translation>
    </message>
    <message>
        <source>Cannot allocate memory</source>
        <translation>nelze přidělit paměť</translation>
    </message>
    <message>
        <source>Disk quota exceeded</source>
        <translation>překročena disková kvóta</translation>
    </message>
    <message>
        <source>Invalid cross-device link</source>
        <translation>neplatný odkaz mezi zařízeními</translation>
    </message>
    <message>
        <source>Device or resource busy</source>
        <translation>zařízení nebo prostředek je zaneprázdněn</translation>
    </message>
    <message>
        <source>Text file busy</source>
        <translation>spustitelný soubor se právě používá</translation>
    </message>
    <message>
        <source>File too large</source>
        <translation>soubor je příliš velký</translation>
    </message>
    <message>
        <source>Too many open files</source>
        <translation>příliš mnoho otevřených souborů</translation>
    </message>
    <message>
        <source>Too many open files in system</source>
        <translation>příliš mnoho otevřených souborů v systému</translation>
    </message>
    <message>
        <source>Invalid argument</source>
        <translation>neplatný argument</translation>
    </message>
    <message>
        <source>No such device or address</source>
        <translation>zařízení nebo adresa neexistuje</translation>
    </message>
    <message>
        <source>No such device</source>
        <translation>zařízení neexistuje</translation>
    </message>
    <message>
        <source>Broken pipe</source>
        <translation>přerušená roura</translation>
    </message>
    <message>
        <source>Stale file handle</source>
        <translation>zastaralý popisovač souboru</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>nelze zapsat %1: %2</translation>
    </message>
    <message>
        <source>%1 (a link to %2)</source>
        <translation>%1 (odkaz na %2)</translation>
    </message>
    <message>
        <source>it is a socket</source>
        <translation>je to socket</translation>
    </message>
    <message>
        <source>it is neither a file nor a device</source>
        <translation>není to soubor ani zařízení</translation>
    </message>
    <message>
        <source>%1 (the folder %2)</source>
        <translation>%1 (složka %2)</translation>
    </message>
    <message>
        <source>cannot write several files to standard output (&apos;-&apos;)</source>
        <translation>na standardní výstup (&apos;-&apos;) nelze zapsat více souborů</translation>
    </message>
    <message>
        <source>cannot write to standard output: %1</source>
        <translation>nelze zapisovat na standardní výstup: %1</translation>
    </message>
    <message>
        <source>cannot write a file with an empty name</source>
        <translation>nelze zapsat soubor s prázdným názvem</translation>
    </message>
    <message>
        <source>cannot write %1 and %2: they are the same file</source>
        <translation>nelze zapsat %1 a %2: jsou to tentýž soubor</translation>
    </message>
    <message>
        <source>it was replaced by something that is not a file</source>
        <translation>mezitím jej nahradilo něco, co není soubor</translation>
    </message>
    <message>
        <source>%1; the files written with it were put back</source>
        <translation>%1; soubory zapsané spolu s ním byly vráceny</translation>
    </message>
    <message>
        <source>%1; %2 already holds the new contents</source>
        <translation>%1; %2 už obsahuje nový obsah</translation>
    </message>
    <message>
        <source>cannot read %1: no temporary file to copy it to: %2</source>
        <translation>nelze číst %1: chybí dočasný soubor, do kterého jej zkopírovat: %2</translation>
    </message>
    <message>
        <source>not enough memory for an image of %1 x %2 pixels (%3 MiB)</source>
        <translation>na obrázek %1 × %2 pixelů (%3 MiB) nestačí paměť</translation>
    </message>
    <message>
        <source>cannot save to %1: the connection file would replace the line file; choose a name ending in .car</source>
        <translation>nelze uložit do %1: soubor spojení by nahradil soubor čar; zvolte název končící .car</translation>
    </message>
    <message>
        <source>%1 is not a valid selection file: negative raster size %2 x %3</source>
        <translation>%1 není platný soubor selekce: záporná velikost rastru %2 × %3</translation>
    </message>
    <message>
        <source>%1 is not a valid selection file: a raster of %2 x %3 pixels exceeds the limit of 2147483647 pixels</source>
        <translation>%1 není platný soubor selekce: raster %2 × %3 pixelů přesahuje mez 2147483647 pixelů</translation>
    </message>
    <message>
        <source>%1 is truncated: a raster of %2 x %3 pixels needs %4 bytes, the file has %5</source>
        <translation>%1 je zkrácený: raster %2 × %3 pixelů potřebuje %4 bajtů, soubor jich má %5</translation>
    </message>
    <message>
        <source>%1 is too short for a selection file: %2 bytes, the header alone needs 8</source>
        <translation>%1 je na soubor selekce příliš krátký: má %2 bajtů, samotná hlavička jich potřebuje 8</translation>
    </message>
    <message>
        <source>cannot open %1: it is a folder</source>
        <translation>nelze otevřít %1: je to složka</translation>
    </message>
    <message>
        <source>cannot write %1: the raster is too large</source>
        <translation>nelze zapsat %1: raster je příliš velký</translation>
    </message>
    <message>
        <source>line end %1 does not exist: the connection table has %2 ends</source>
        <translation>konec čáry %1 neexistuje: tabulka spojení má %2 konců</translation>
    </message>
    <message>
        <source>line end %1 cannot be connected with itself</source>
        <translation>konec čáry %1 nelze spojit sám se sebou</translation>
    </message>
    <message>
        <source>line end %1 is already connected with end %2</source>
        <translation>konec čáry %1 už je spojen s koncem %2</translation>
    </message>
    <message>
        <source>line end %1 is not connected</source>
        <translation>konec čáry %1 není spojen</translation>
    </message>
    <message>
        <source>the coordinate system in %1 is not understood; ignored</source>
        <translation>souřadnicovému systému v %1 program nerozumí; nebere jej v úvahu</translation>
    </message>
    <message>
        <source>damaged or truncated</source>
        <translation>je poškozený nebo zkrácený</translation>
    </message>
    <message>
        <source>not an image of a type this program reads</source>
        <translation>není to obrázek typu, který program čte</translation>
    </message>
    <message>
        <source>cannot open %1: the file holds no image</source>
        <translation>nelze otevřít %1: soubor neobsahuje žádný obrázek</translation>
    </message>
    <message>
        <source>cannot open %1: its pixels are of type %2; images with 8- or 16-bit unsigned samples are read</source>
        <translation>nelze otevřít %1: jeho pixely jsou typu %2; program čte obrázky s 8- nebo 16bitovými vzorky bez znaménka</translation>
    </message>
    <message>
        <source>cannot open %1: its bands have different sample types</source>
        <translation>nelze otevřít %1: jeho kanály mají různé typy vzorků</translation>
    </message>
    <message>
        <source>cannot open %1: its colour table is not RGB or grey</source>
        <translation>nelze otevřít %1: jeho tabulka barev není RGB ani šedá</translation>
    </message>
    <message>
        <source>cannot open %1: it is no image of a type this program reads (PNG, JPEG, TIFF, BMP, GIF, WebP, PBM/PGM/PPM, JPEG 2000, VRT), nor a selection file: %2</source>
        <translation>nelze otevřít %1: není to obrázek typu, který program čte (PNG, JPEG, TIFF, BMP, GIF, WebP, PBM/PGM/PPM, JPEG 2000, VRT), ani soubor selekce: %2</translation>
    </message>
    <message>
        <source>line %1</source>
        <translation>č. %1</translation>
    </message>
    <message>
        <source>lines %1 and %2</source>
        <translation>č. %1 a %2</translation>
    </message>
    <message>
        <source>elevate: the profile crosses no line</source>
        <translation>výšky: profil neprotíná žádnou čáru</translation>
    </message>
    <message>
        <source>elevate: 1 merged line given heights %1</source>
        <translation>výšky: jedna slitá čára dostala výšku %1</translation>
    </message>
    <message>
        <source>elevate: %1 merged lines given heights %2 to %3</source>
        <translation>výšky: slité čáry (%1) dostaly výšky %2 až %3</translation>
    </message>
    <message>
        <source>elevate: the profile crosses %1 more than once; kept the height of the first crossing, %2</source>
        <translation>výšky: profil protíná slitou čáru %1 víckrát; ponechána výška prvního průsečíku, %2</translation>
    </message>
    <message>
        <source>elevate: %1 had the height %2 from an earlier profile; now %3</source>
        <translation>výšky: slitá čára %1 měla z dřívějšího profilu výšku %2; nyní %3</translation>
    </message>
    <message>
        <source>the raster (%1 x %2) does not match the document size (%3 x %4)</source>
        <translation>raster (%1 × %2) neodpovídá velikosti dokumentu (%3 × %4)</translation>
    </message>
    <message>
        <source>a coefficient of its transform is not a finite number</source>
        <translation>koeficient jeho transformace není konečné číslo</translation>
    </message>
    <message>
        <source>its transform puts every pixel on one line or one point (pixels of no area), so map coordinates cannot be turned back into pixels</source>
        <translation>jeho transformace klade všechny pixely na jednu přímku nebo do jednoho bodu (pixely bez plochy), takže mapové souřadnice nelze převést zpět na pixely</translation>
    </message>
    <message>
        <source>its transform puts the raster&apos;s corners beyond the range of numbers</source>
        <translation>jeho transformace klade rohy rastru mimo rozsah čísel</translation>
    </message>
    <message>
        <source>cannot read %1: it goes on beyond %2 bytes, more than the largest image this program opens</source>
        <translation>%1 nelze přečíst: pokračuje za %2 bajtů, víc než největší obrázek, který program otevře</translation>
    </message>
    <message>
        <source>cannot read %1: copying it to a temporary file failed: %2</source>
        <translation>nelze číst %1: kopírování do dočasného souboru selhalo: %2</translation>
    </message>
    <message>
        <source>%1 is not a regular file of at most 1 MiB; ignored</source>
        <translation>%1 není obyčejný soubor o nejvýše 1 MiB; nebere se v úvahu</translation>
    </message>
    <message>
        <source>the VRT or one of its sources is no regular file of a sane size</source>
        <translation>VRT nebo některý z jeho zdrojů není obyčejný soubor rozumné velikosti</translation>
    </message>
    <message>
        <source>its VRT sources nest too deeply</source>
        <translation>jeho zdroje VRT jsou vnořeny příliš hluboko</translation>
    </message>
    <message>
        <source>a VRT band that takes a file&apos;s bytes as pixels (a raw band) is not read</source>
        <translation>pásmo VRT, které bere bajty souboru jako pixely (surové pásmo), se nečte</translation>
    </message>
    <message>
        <source>its VRT source %1 is not a file in the VRT&apos;s own folder; a VRT may read only files beside it</source>
        <translation>jeho zdroj VRT %1 není soubor ve složce tohoto VRT; VRT smí číst jen soubory vedle sebe</translation>
    </message>
    <message>
        <source>its VRT source %1 is no image of a type this program reads</source>
        <translation>jeho zdroj VRT %1 není obrázek typu, který program čte</translation>
    </message>
    <message>
        <source>cannot open %1: it is not a regular file</source>
        <translation>%1 nelze otevřít: není to obyčejný soubor</translation>
    </message>
    <message>
        <source>cannot read the world file %1: it is not a regular file of at most 1 MiB</source>
        <translation>soubor world %1 nelze přečíst: není to obyčejný soubor o nejvýše 1 MiB</translation>
    </message>
    <message>
        <source>%1 is not a usable world file: %2</source>
        <translation>%1 není použitelný soubor world: %2</translation>
    </message>
    <message>
        <source>the georeference of %1 is not usable: %2; the raster is opened without it, at pixel coordinates</source>
        <translation>georeference souboru %1 není použitelná: %2; rastr se otevírá bez ní, v souřadnicích pixelů</translation>
    </message>
    <message>
        <source>the world file given for %1 is not usable for its raster: %2; the raster is opened without it</source>
        <translation>soubor world zadaný pro %1 není pro jeho rastr použitelný: %2; rastr se otevírá bez něj</translation>
    </message>
    <message>
        <source>&apos;elevate&apos;: the profile&apos;s first point lies more than 4294967296 pixels from the raster</source>
        <translation>&apos;elevate&apos;: první bod profilu leží víc než 4294967296 pixelů od rastru</translation>
    </message>
    <message>
        <source>&apos;elevate&apos;: the profile&apos;s second point lies more than 4294967296 pixels from the raster</source>
        <translation>&apos;elevate&apos;: druhý bod profilu leží víc než 4294967296 pixelů od rastru</translation>
    </message>
    <message>
        <source>&apos;elevate&apos;: the height %1 + %2 x %3 of crossing %4 of the profile is beyond the range of numbers; no heights were given</source>
        <translation>&apos;elevate&apos;: výška %1 + %2 x %3 u %4. průsečíku profilu je mimo rozsah čísel; žádné výšky nebyly přiřazeny</translation>
    </message>
    <message>
        <source>the format %1 does not write this file under this name (it may want the name to end in its own extension)</source>
        <translation>formát %1 tento soubor pod tímto jménem nezapíše (jméno možná musí končit jeho vlastní příponou)</translation>
    </message>
    <message>
        <source>%1 % of the ink is specks rather than strokes, which points to the threshold: try another threshold or stroke colour</source>
        <translation>%1 % inkoustu tvoří tečky, ne tahy, což ukazuje na práh: zkuste jiný práh nebo barvu tahů</translation>
    </message>
    <message>
        <source>the strokes are about %1 px wide, thinner than the tracer follows (4 to 6 px): try a larger working scale</source>
        <translation>tahy jsou široké asi %1 px, tenčí, než jaké vektorizace sleduje (4 až 6 px): zkuste větší pracovní měřítko</translation>
    </message>
    <message>
        <source>the ink lies in patches about %1 px wide rather than in strokes: try another threshold or stroke colour, or thin the strokes before vectorize</source>
        <translation>inkoust tvoří skvrny široké asi %1 px, ne tahy: zkuste jiný práh nebo barvu tahů, nebo tahy před vektorizací ztenčete</translation>
    </message>
    <message>
        <source>try another threshold or stroke colour</source>
        <translation>zkuste jiný práh nebo barvu tahů</translation>
    </message>
    <message>
        <source>complete: %1 lines added; the lines cover %2 % of the ink&apos;s length (the traced lines %3 %)</source>
        <translation>doplnění: přidáno čar: %1; čáry pokrývají %2 % délky tahů (vektorizované čáry %3 %)</translation>
    </message>
    <message>
        <source>cannot write the terrain model %1: %2</source>
        <translation>model terénu %1 nelze zapsat: %2</translation>
    </message>
    <message>
        <source>the model has no cells</source>
        <translation>model nemá žádné buňky</translation>
    </message>
    <message>
        <source>merged line %1</source>
        <translation>spojená čára %1</translation>
    </message>
    <message>
        <source>merged lines %1 and %2 more</source>
        <translation>spojené čáry %1 a %2 dalších</translation>
    </message>
    <message>
        <source>merged lines %1 and %2</source>
        <translation>spojené čáry %1 a %2</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 a %2</translation>
    </message>
    <message>
        <source>the profile meets %1 one after the other, but the contours around them put them at one level (one contour on both sides of a ridge or valley, or two pieces of one contour)</source>
        <translation>profil protíná %1 za sebou, ale okolní vrstevnice je kladou do jedné výšky (jedna vrstevnice po obou stranách hřbetu nebo údolí, nebo dva kusy jedné vrstevnice)</translation>
    </message>
    <message>
        <source>the profile meets %1 one after the other, but the contours around them put %2 intervals between them (the profile passes a gap of a contour between them, or one was not traced)</source>
        <translation>profil protíná %1 za sebou, ale okolní vrstevnice mezi ně kladou %2 intervaly (profil prochází mezerou ve vrstevnici mezi nimi, nebo jedna nebyla vektorizována)</translation>
    </message>
    <message>
        <source>the profile meets %1 one after the other, but the ground turns there (a hilltop or a hollow): a profile counts one way only</source>
        <translation>profil protíná %1 za sebou, ale terén se tam obrací (vrchol nebo prohlubeň): profil počítá jen jedním směrem</translation>
    </message>
    <message>
        <source>elevate: %1; the lines after them got no height from this profile</source>
        <translation>výšky: %1; čáry za nimi nedostaly z tohoto profilu výšku</translation>
    </message>
    <message>
        <source>&apos;heights&apos;: the known point %1 lies on no contour (the nearest merged line is %2 pixels away, more than %3)</source>
        <translation>&apos;heights&apos;: známý bod %1 neleží na žádné vrstevnici (nejbližší spojená čára je %2 pixelů daleko, víc než %3)</translation>
    </message>
    <message>
        <source>heights: the join of lines %1 and %2 mixed two contours; the lines are no longer joined there</source>
        <translation>výšky vrstevnic: spojení čar %1 a %2 míchalo dvě vrstevnice; čáry tam už spojené nejsou</translation>
    </message>
    <message>
        <source>heights: %1 merged lines: %2 known, %3 derived, %4 from profiles, %5 without a height</source>
        <translation>výšky vrstevnic: spojených čar %1: známé %2, odvozené %3, z profilů %4, bez výšky %5</translation>
    </message>
    <message>
        <source>heights: the known heights of %1 and %2 are %3 intervals apart, but the contours between them count %4 (a contour missing, or mixed with another, between them)</source>
        <translation>výšky vrstevnic: známé výšky %1 a %2 jsou od sebe %3 intervalů, ale vrstevnice mezi nimi jich počítají %4 (mezi nimi chybí vrstevnice, nebo je smíchaná s jinou)</translation>
    </message>
    <message>
        <source>heights: %1 would need two heights: it mixes two contours (a join to the wrong line); left without a height</source>
        <translation>výšky vrstevnic: %1 by potřebovaly dvě výšky: míchají dvě vrstevnice (spojení se špatnou čárou); zůstávají bez výšky</translation>
    </message>
    <message>
        <source>heights: no height for %1 (no known height reaches them through the neighbouring contours, or not which way the ground rises)</source>
        <translation>výšky vrstevnic: bez výšky zůstávají %1 (přes sousední vrstevnice k nim nedosáhne žádná známá výška, nebo není známo, kudy terén stoupá)</translation>
    </message>
    <message>
        <source>heights: %1 had other heights from a profile</source>
        <translation>výšky vrstevnic: %1 měly z profilu jiné výšky</translation>
    </message>
    <message>
        <source>cannot write %1: terrain models need GDAL, and this program was built without it</source>
        <translation>%1 nelze zapsat: model terénu potřebuje GDAL a tento program je sestaven bez něj</translation>
    </message>
    <message>
        <source>cannot write %1: no contour has a height (give them heights with &apos;heights&apos; or &apos;elevate&apos; first)</source>
        <translation>%1 nelze zapsat: žádná vrstevnice nemá výšku (nejprve jim dejte výšky příkazem &apos;heights&apos; nebo &apos;elevate&apos;)</translation>
    </message>
    <message>
        <source>the profile meets %1 a second time before %2 (the ground goes down again, or the line mixes two contours)</source>
        <translation>profil protíná %1 podruhé před %2 (terén zase klesá, nebo čára míchá dvě vrstevnice)</translation>
    </message>
    <message>
        <source>the format %1 wrote no file</source>
        <translation>formát %1 nezapsal žádný soubor</translation>
    </message>
    <message>
        <source>%1 beside its VRT source %2 is not a regular file</source>
        <translation>%1 vedle jeho zdroje VRT %2 není obyčejný soubor</translation>
    </message>
    <message>
        <source>warning: only %1 % of the ink&apos;s length is covered by lines: %2</source>
        <translation>upozornění: čáry pokrývají jen %1 % délky tahů: %2</translation>
    </message>
    <message>
        <source>cannot open %1 at --scale %2: the working raster would have more than 2147483647 pixels</source>
        <translation>%1 nelze otevřít s --scale %2: pracovní rastr by měl víc než 2147483647 pixelů</translation>
    </message>
    <message>
        <source>the strokes are about %1 pixels wide: traced at %2 times the image&apos;s resolution (--scale 1 to trace at its own)</source>
        <translation>tahy jsou široké asi %1 pixelu: vektorizuje se při %2násobném rozlišení obrázku (--scale 1 ve vlastním rozlišení)</translation>
    </message>
    <message>
        <source>the raster has a coordinate system (--srs) but no georeference to place the lines in it: give a world file with --world as well</source>
        <translation>rastr má souřadnicový systém (--srs), ale žádné georeferencování, podle kterého by do něj čáry umístil: zadejte také soubor world volbou --world</translation>
    </message>
    <message>
        <source>GDAL cannot read the raster&apos;s coordinate system</source>
        <translation>GDAL nedokáže přečíst souřadnicový systém rastru</translation>
    </message>
    <message>
        <source>GDAL cannot read the coordinate system of --to-srs</source>
        <translation>GDAL nedokáže přečíst souřadnicový systém volby --to-srs</translation>
    </message>
    <message>
        <source>--to-srs reprojects from the raster&apos;s coordinate system, and the raster has none: give --world and --srs (or --srs for a georeferenced raster)</source>
        <translation>--to-srs převádí ze souřadnicového systému rastru a rastr žádný nemá: zadejte --world a --srs (nebo --srs u georeferencovaného rastru)</translation>
    </message>
    <message>
        <source>%1 holds longitude and latitude, and the lines have no coordinate system: give --world and --srs (or --srs for a raster with a georeference of its own), or export to GeoPackage (.gpkg), which keeps plain pixel coordinates</source>
        <translation>%1 obsahuje zeměpisnou délku a šířku a čáry nemají souřadnicový systém: zadejte --world a --srs (nebo --srs u rastru s vlastním georeferencováním), nebo exportujte do GeoPackage (.gpkg), který ponechá prosté pixelové souřadnice</translation>
    </message>
    <message>
        <source>--append: it is no %1 file</source>
        <translation>--append: není to soubor %1</translation>
    </message>
    <message>
        <source>cannot read it to add to it</source>
        <translation>nelze jej přečíst, aby se do něj přidávalo</translation>
    </message>
    <message>
        <source>cannot export to %1: the name must end in %2 or %3</source>
        <translation>nelze exportovat do %1: název musí končit %2 nebo %3</translation>
    </message>
    <message>
        <source>cannot export to %1: the name must end in %2 or %3 (or give the format with --format)</source>
        <translation>nelze exportovat do %1: název musí končit %2 nebo %3 (nebo zadejte formát volbou --format)</translation>
    </message>
</context>
<context>
    <name>Mezorin</name>
    <message>
        <source>Exportovat…</source>
        <translation>Exportovat…</translation>
    </message>
    <message>
        <source>Na dokončení příkazu nestačí paměť.</source>
        <translation>Na dokončení příkazu nestačí paměť.</translation>
    </message>
    <message>
        <source>Příkaz selhal z neznámého důvodu.</source>
        <translation>Příkaz selhal z neznámého důvodu.</translation>
    </message>
    <message>
        <source>Otsu (%1)</source>
        <translation>Otsu (%1)</translation>
    </message>
    <message>
        <source>Světlé tahy na tmavém podkladu (tahy jsou pixely světlejší než práh)</source>
        <translation>Světlé tahy na tmavém podkladu (tahy jsou pixely světlejší než práh)</translation>
    </message>
    <message>
        <source>Práh jasu (tahy jsou pixely tmavší než práh):</source>
        <translation>Práh jasu (tahy jsou pixely tmavší než práh):</translation>
    </message>
    <message>
        <source>cs_CZ</source>
        <comment>the locale of this language</comment>
        <translation>cs_CZ</translation>
    </message>
    <message>
        <source>Tahy: %1 % obrázku</source>
        <translation>Tahy: %1 % obrázku</translation>
    </message>
    <message>
        <source>Naposledy otevřené</source>
        <translation>Naposledy otevřené</translation>
    </message>
    <message>
        <source>Vymazat seznam</source>
        <translation>Vymazat seznam</translation>
    </message>
    <message>
        <source>Obrázky</source>
        <translation>Obrázky</translation>
    </message>
    <message>
        <source>Všechny soubory</source>
        <translation>Všechny soubory</translation>
    </message>
    <message>
        <source>Exportovat</source>
        <translation>Exportovat</translation>
    </message>
    <message>
        <source>Spojení upravená ručně nejsou uložena.</source>
        <translation>Spojení upravená ručně nejsou uložena.</translation>
    </message>
    <message>
        <source>Výšky vrstevnic nejsou exportovány.</source>
        <translation>Výšky vrstevnic nejsou exportovány.</translation>
    </message>
    <message>
        <source>a</source>
        <translation>a</translation>
    </message>
    <message>
        <source>Soubor %1 už existuje. Nahradit ho?</source>
        <translation>Soubor %1 už existuje. Nahradit ho?</translation>
    </message>
    <message>
        <source>Soubory %1 už existují. Nahradit je?</source>
        <translation>Soubory %1 už existují. Nahradit je?</translation>
    </message>
    <message>
        <source>Uloženo: %1</source>
        <translation>Uloženo: %1</translation>
    </message>
    <message>
        <source>Exportováno: %1</source>
        <translation>Exportováno: %1</translation>
    </message>
    <message>
        <source>Konec</source>
        <translation>Konec</translation>
    </message>
    <message>
        <source>Ano</source>
        <translation>Ano</translation>
    </message>
    <message>
        <source>Ne</source>
        <translation>Ne</translation>
    </message>
    <message>
        <source>Všechny čitelné soubory</source>
        <translation>Všechny čitelné soubory</translation>
    </message>
    <message>
        <source>Čáry</source>
        <translation>Čáry</translation>
    </message>
    <message>
        <source>Otevře selekci (.bis) nebo obrázek; dosavadní čáry a spojení zahodí</source>
        <translation>Otevře selekci (.bis) nebo obrázek; dosavadní čáry a spojení zahodí</translation>
    </message>
    <message>
        <source>Vyplní tečky a zářezy pozadí uvnitř tahů</source>
        <translation>Vyplní tečky a zářezy pozadí uvnitř tahů</translation>
    </message>
    <message>
        <source>Ztenčí každý tah ze všech čtyř stran</source>
        <translation>Ztenčí každý tah ze všech čtyř stran</translation>
    </message>
    <message>
        <source>Ztenčí každý tah z jedné strany; strana se s každým během mění</source>
        <translation>Ztenčí každý tah z jedné strany; strana se s každým během mění</translation>
    </message>
    <message>
        <source>Převede tahy rastru na čáry</source>
        <translation>Převede tahy rastru na čáry</translation>
    </message>
    <message>
        <source>Spojí konce čar, které k sobě patří, a spočítá konce, které zůstaly bez partnera</source>
        <translation>Spojí konce čar, které k sobě patří, a spočítá konce, které zůstaly bez partnera</translation>
    </message>
    <message>
        <source>Zapíše čáry do souboru .car a tabulku jejich konců do souboru .kon vedle něj</source>
        <translation>Zapíše čáry do souboru .car a tabulku jejich konců do souboru .kon vedle něj</translation>
    </message>
    <message>
        <source>Zapíše čáry a spojení pro kreslicí, CAD a GIS programy (SVG, DXF, GeoJSON, GeoPackage…)</source>
        <translation>Zapíše čáry a spojení pro kreslicí, CAD a GIS programy (SVG, DXF, GeoJSON, GeoPackage…)</translation>
    </message>
    <message>
        <source>Doplnit chybějící čáry</source>
        <translation>Doplnit chybějící čáry</translation>
    </message>
    <message>
        <source>Dotáhne čáry tam, kde vektorizace tahy vynechala (krátké nebo tenké tahy), a připojí je ke koncům, na které navazují</source>
        <translation>Dotáhne čáry tam, kde vektorizace tahy vynechala (krátké nebo tenké tahy), a připojí je ke koncům, na které navazují</translation>
    </message>
    <message>
        <source>Dá vrstevnicím, které profil protne, výšky od první po intervalu</source>
        <translation>Dá vrstevnicím, které profil protne, výšky od první po intervalu</translation>
    </message>
    <message>
        <source>Dopočítá výšky vrstevnic z intervalu a z výšek vrstevnic, na které kliknete</source>
        <translation>Dopočítá výšky vrstevnic z intervalu a z výšek vrstevnic, na které kliknete</translation>
    </message>
    <message>
        <source>Barva tahů</source>
        <translation>Barva tahů</translation>
    </message>
    <message>
        <source>Tahy jsou pixely vybraných barev. Klikněte do náhledu na barvu tahů nebo na její vzorek; s Ctrl přidáte další barvu.</source>
        <translation>Tahy jsou pixely vybraných barev. Klikněte do náhledu na barvu tahů nebo na její vzorek; s Ctrl přidáte další barvu.</translation>
    </message>
    <message>
        <source>%1: %2 % obrázku</source>
        <translation>%1: %2 % obrázku</translation>
    </message>
</context>
<context>
    <name>UnsavedQuestion</name>
    <message>
        <source>Uložit změny?</source>
        <translation>Uložit změny?</translation>
    </message>
    <message>
        <source>Uložit</source>
        <translation>Uložit</translation>
    </message>
    <message>
        <source>Zahodit</source>
        <translation>Zahodit</translation>
    </message>
    <message>
        <source>Zrušit</source>
        <translation>Zrušit</translation>
    </message>
</context>
<context>
    <name>mz::Review</name>
    <message>
        <source>Zobrazit</source>
        <translation>Zobrazit</translation>
    </message>
    <message>
        <source>Přiblížit</source>
        <translation>Přiblížit</translation>
    </message>
    <message>
        <source>Oddálit</source>
        <translation>Oddálit</translation>
    </message>
    <message>
        <source>Celý rastr</source>
        <translation>Celý rastr</translation>
    </message>
    <message>
        <source>1:1</source>
        <translation>1:1</translation>
    </message>
    <message>
        <source>Další chyba</source>
        <translation>Další chyba</translation>
    </message>
    <message>
        <source>Předchozí chyba</source>
        <translation>Předchozí chyba</translation>
    </message>
    <message>
        <source>Úpravy</source>
        <translation>Úpravy</translation>
    </message>
    <message>
        <source>Zpět</source>
        <translation>Zpět</translation>
    </message>
    <message>
        <source>Znovu</source>
        <translation>Znovu</translation>
    </message>
    <message>
        <source>Zrušit spojení</source>
        <translation>Zrušit spojení</translation>
    </message>
    <message>
        <source>x %1, y %2</source>
        <translation>x %1, y %2</translation>
    </message>
    <message>
        <source>čára %1</source>
        <translation>čára %1</translation>
    </message>
    <message>
        <source>Chyba %1 z %2</source>
        <translation>Chyba %1 z %2</translation>
    </message>
    <message>
        <source>čar %1, chyb %2</source>
        <translation>čar %1, chyb %2</translation>
    </message>
    <message>
        <source>čar %1</source>
        <translation>čar %1</translation>
    </message>
    <message>
        <source>Výškový profil</source>
        <translation>Výškový profil</translation>
    </message>
    <message>
        <source>výška %1</source>
        <translation>výška %1</translation>
    </message>
    <message>
        <source>čára %1, %2</source>
        <translation>čára %1, %2</translation>
    </message>
    <message>
        <source>začátek</source>
        <translation>začátek</translation>
    </message>
    <message>
        <source>konec</source>
        <translation>konec</translation>
    </message>
    <message>
        <source>Čísla čar</source>
        <translation>Čísla čar</translation>
    </message>
    <message>
        <source>Spojení</source>
        <translation>Spojení</translation>
    </message>
    <message>
        <source>Rastr</source>
        <translation>Rastr</translation>
    </message>
    <message>
        <source>Přerušit</source>
        <translation>Přerušit</translation>
    </message>
    <message>
        <source>Posunout vlevo</source>
        <translation>Posunout vlevo</translation>
    </message>
    <message>
        <source>Posunout vpravo</source>
        <translation>Posunout vpravo</translation>
    </message>
    <message>
        <source>Posunout nahoru</source>
        <translation>Posunout nahoru</translation>
    </message>
    <message>
        <source>Posunout dolů</source>
        <translation>Posunout dolů</translation>
    </message>
    <message>
        <source>O stránku nahoru</source>
        <translation>O stránku nahoru</translation>
    </message>
    <message>
        <source>O stránku dolů</source>
        <translation>O stránku dolů</translation>
    </message>
    <message>
        <source>mapa %1; %2</source>
        <translation>mapa %1; %2</translation>
    </message>
    <message>
        <source>Výškový profil: klikněte na konec profilu (Esc zruší)</source>
        <translation>Výškový profil: klikněte na konec profilu (Esc zruší)</translation>
    </message>
    <message>
        <source>Výškový profil: klikněte na začátek profilu (Esc zruší)</source>
        <translation>Výškový profil: klikněte na začátek profilu (Esc zruší)</translation>
    </message>
    <message>
        <source>Vyberte druhý konec (první: %1; Esc zruší)</source>
        <translation>Vyberte druhý konec (první: %1; Esc zruší)</translation>
    </message>
    <message>
        <source>Vybráno spojení: %1 – %2</source>
        <translation>Vybráno spojení: %1 – %2</translation>
    </message>
    <message>
        <source>%1 × %2 px</source>
        <translation>%1 × %2 px</translation>
    </message>
    <message>
        <source>Výšky vrstevnic</source>
        <translation>Výšky vrstevnic</translation>
    </message>
    <message>
        <source>Výšky vrstevnic: klikněte na vrstevnici známé výšky (Esc zruší)</source>
        <translation>Výšky vrstevnic: klikněte na vrstevnici známé výšky (Esc zruší)</translation>
    </message>
</context>
</TS>
