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
        <source>the name&apos;s extension names no map format (give --format)</source>
        <translation>přípona názvu neurčuje žádný mapový formát (zadejte --format)</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>je to složka</translation>
    </message>
    <message>
        <source>cannot create a file in %1: %2</source>
        <translation>ve složce %1 nelze vytvořit soubor: %2</translation>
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
        <source>cannot export to %1: the name must end in .svg, .dxf or .geojson</source>
        <translation>nelze exportovat do %1: název musí končit .svg, .dxf nebo .geojson</translation>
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
        <source>cannot read %1: copying it to the temporary file %2 failed: %3</source>
        <translation>nelze číst %1: kopírování do dočasného souboru %2 selhalo: %3</translation>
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
        <source>cannot export to %1: the name must end in .svg, .gpkg, .shp, .geojson, .fgb, .gml, .kml or .dxf (or give the format with --format)</source>
        <translation>nelze exportovat do %1: název musí končit .svg, .gpkg, .shp, .geojson, .fgb, .gml, .kml nebo .dxf (nebo zadejte formát volbou --format)</translation>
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
</context>
</TS>
