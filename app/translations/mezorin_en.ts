<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="cs_CZ">
<context>
    <name>HeightsDialog</name>
    <message>
        <source>Výška první vrstevnice:</source>
        <translation>Height of the first contour:</translation>
    </message>
    <message>
        <source>Interval:</source>
        <translation>Interval:</translation>
    </message>
</context>
<context>
    <name>Mezorin</name>
    <message>
        <source>Exportovat…</source>
        <translation>Export…</translation>
    </message>
    <message>
        <source>Na dokončení příkazu nestačí paměť.</source>
        <translation>Not enough memory to finish the command.</translation>
    </message>
    <message>
        <source>Příkaz selhal z neznámého důvodu.</source>
        <translation>The command failed for an unknown reason.</translation>
    </message>
    <message>
        <source>Otsu (%1)</source>
        <translation>Otsu (%1)</translation>
    </message>
    <message>
        <source>Světlé tahy na tmavém podkladu (tahy jsou pixely světlejší než práh)</source>
        <translation>Light strokes on a dark background (strokes are pixels lighter than the threshold)</translation>
    </message>
    <message>
        <source>Práh jasu (tahy jsou pixely tmavší než práh):</source>
        <translation>Brightness threshold (strokes are pixels darker than the threshold):</translation>
    </message>
    <message>
        <source>cs_CZ</source>
        <comment>the locale of this language</comment>
        <translation>en_US</translation>
    </message>
    <message>
        <source>Tahy: %1 % obrázku</source>
        <translation>Strokes: %1 % of the picture</translation>
    </message>
    <message>
        <source>Naposledy otevřené</source>
        <translation>Recent files</translation>
    </message>
    <message>
        <source>Vymazat seznam</source>
        <translation>Clear the list</translation>
    </message>
    <message>
        <source>Obrázky</source>
        <translation>Images</translation>
    </message>
    <message>
        <source>Všechny soubory</source>
        <translation>All files</translation>
    </message>
</context>
<context>
    <name>mz::Review</name>
    <message>
        <source>Zobrazit</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Přiblížit</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>Oddálit</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>Celý rastr</source>
        <translation>Whole raster</translation>
    </message>
    <message>
        <source>1:1</source>
        <translation>1:1</translation>
    </message>
    <message>
        <source>Další chyba</source>
        <translation>Next error</translation>
    </message>
    <message>
        <source>Předchozí chyba</source>
        <translation>Previous error</translation>
    </message>
    <message>
        <source>Úpravy</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Zpět</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Znovu</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>Zrušit spojení</source>
        <translation>Delete the connection</translation>
    </message>
    <message>
        <source>x %1, y %2</source>
        <translation>x %1, y %2</translation>
    </message>
    <message>
        <source>mapa %1, %2</source>
        <translation>map %1, %2</translation>
    </message>
    <message>
        <source>čára %1</source>
        <translation>line %1</translation>
    </message>
    <message>
        <source>Chyba %1 z %2</source>
        <translation>Error %1 of %2</translation>
    </message>
    <message>
        <source>Vyberte druhý konec</source>
        <translation>Choose the other end</translation>
    </message>
    <message>
        <source>Spojení %1–%2 vybráno</source>
        <translation>Connection %1–%2 selected</translation>
    </message>
    <message>
        <source>čar %1, chyb %2</source>
        <translation>%1 lines, %2 errors</translation>
    </message>
    <message>
        <source>čar %1</source>
        <translation>%1 lines</translation>
    </message>
    <message>
        <source>Výškový profil</source>
        <translation>Height profile</translation>
    </message>
    <message>
        <source>výška %1</source>
        <translation>height %1</translation>
    </message>
    <message>
        <source>Klikněte na konec profilu</source>
        <translation>Click the end of the profile</translation>
    </message>
</context>
</TS>
