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
    <message>
        <source>Výška vrstevnice:</source>
        <translation>Height of the contour:</translation>
    </message>
</context>
<context>
    <name>Message</name>
    <message>
        <source>cannot open %1: the image is %2 x %3 pixels, beyond the limit of 2147483647 pixels</source>
        <translation>cannot open %1: the image is %2 x %3 pixels, beyond the limit of 2147483647 pixels</translation>
    </message>
    <message>
        <source>cannot open %1: %2</source>
        <translation>cannot open %1: %2</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>cannot read %1: %2</translation>
    </message>
    <message>
        <source>cannot open %1: not a PNG, TIFF, BMP, PBM/PGM/PPM or JPEG image</source>
        <translation>cannot open %1: not a PNG, TIFF, BMP, PBM/PGM/PPM or JPEG image</translation>
    </message>
    <message>
        <source>cannot open %1: reading %2 images needs GDAL, and this program was built without it</source>
        <translation>cannot open %1: reading %2 images needs GDAL, and this program was built without it</translation>
    </message>
    <message>
        <source>cannot open %1: reading %2 images needs the Qt image format plugins (Debian package qt6-image-formats-plugins)</source>
        <translation>cannot open %1: reading %2 images needs the Qt image format plugins (Debian package qt6-image-formats-plugins)</translation>
    </message>
    <message>
        <source>cannot read the image %1: %2</source>
        <translation>cannot read the image %1: %2</translation>
    </message>
    <message>
        <source>damaged or not enough memory</source>
        <translation>damaged or not enough memory</translation>
    </message>
    <message>
        <source>not enough memory to read %1</source>
        <translation>not enough memory to read %1</translation>
    </message>
    <message>
        <source>the image is %1 x %2 pixels, beyond the limit of 2147483647 pixels</source>
        <translation>the image is %1 x %2 pixels, beyond the limit of 2147483647 pixels</translation>
    </message>
    <message>
        <source>invalid raster size %1 x %2</source>
        <translation>invalid raster size %1 x %2</translation>
    </message>
    <message>
        <source>not enough memory for a raster of %1 x %2 pixels (%3 MiB)</source>
        <translation>not enough memory for a raster of %1 x %2 pixels (%3 MiB)</translation>
    </message>
    <message>
        <source>cannot export to %1: %2</source>
        <translation>cannot export to %1: %2</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>it is a folder</translation>
    </message>
    <message>
        <source>cannot render %1: the raster is empty</source>
        <translation>cannot render %1: the raster is empty</translation>
    </message>
    <message>
        <source>not enough memory for a picture of the raster</source>
        <translation>not enough memory for a picture of the raster</translation>
    </message>
    <message>
        <source>there is nothing to draw: the raster is empty</source>
        <translation>there is nothing to draw: the raster is empty</translation>
    </message>
    <message>
        <source>cannot encode the picture as PNG</source>
        <translation>cannot encode the picture as PNG</translation>
    </message>
    <message>
        <source>not enough memory to draw the view</source>
        <translation>not enough memory to draw the view</translation>
    </message>
    <message>
        <source>No such file or directory</source>
        <translation>No such file or directory</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>Permission denied</translation>
    </message>
    <message>
        <source>Operation not permitted</source>
        <translation>Operation not permitted</translation>
    </message>
    <message>
        <source>Is a directory</source>
        <translation>Is a directory</translation>
    </message>
    <message>
        <source>Not a directory</source>
        <translation>Not a directory</translation>
    </message>
    <message>
        <source>No space left on device</source>
        <translation>No space left on device</translation>
    </message>
    <message>
        <source>Read-only file system</source>
        <translation>Read-only file system</translation>
    </message>
    <message>
        <source>File exists</source>
        <translation>File exists</translation>
    </message>
    <message>
        <source>Input/output error</source>
        <translation>Input/output error</translation>
    </message>
    <message>
        <source>File name too long</source>
        <translation>File name too long</translation>
    </message>
    <message>
        <source>Too many levels of symbolic links</source>
        <translation>Too many levels of symbolic links</translation>
    </message>
    <message>
        <source>Cannot allocate memory</source>
        <translation>Cannot allocate memory</translation>
    </message>
    <message>
        <source>Disk quota exceeded</source>
        <translation>Disk quota exceeded</translation>
    </message>
    <message>
        <source>Invalid cross-device link</source>
        <translation>Invalid cross-device link</translation>
    </message>
    <message>
        <source>Device or resource busy</source>
        <translation>Device or resource busy</translation>
    </message>
    <message>
        <source>Text file busy</source>
        <translation>Text file busy</translation>
    </message>
    <message>
        <source>File too large</source>
        <translation>File too large</translation>
    </message>
    <message>
        <source>Too many open files</source>
        <translation>Too many open files</translation>
    </message>
    <message>
        <source>Too many open files in system</source>
        <translation>Too many open files in system</translation>
    </message>
    <message>
        <source>Invalid argument</source>
        <translation>Invalid argument</translation>
    </message>
    <message>
        <source>No such device or address</source>
        <translation>No such device or address</translation>
    </message>
    <message>
        <source>No such device</source>
        <translation>No such device</translation>
    </message>
    <message>
        <source>Broken pipe</source>
        <translation>Broken pipe</translation>
    </message>
    <message>
        <source>Stale file handle</source>
        <translation>Stale file handle</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>cannot write %1: %2</translation>
    </message>
    <message>
        <source>%1 (a link to %2)</source>
        <translation>%1 (a link to %2)</translation>
    </message>
    <message>
        <source>it is a socket</source>
        <translation>it is a socket</translation>
    </message>
    <message>
        <source>it is neither a file nor a device</source>
        <translation>it is neither a file nor a device</translation>
    </message>
    <message>
        <source>%1 (the folder %2)</source>
        <translation>%1 (the folder %2)</translation>
    </message>
    <message>
        <source>cannot write several files to standard output (&apos;-&apos;)</source>
        <translation>cannot write several files to standard output (&apos;-&apos;)</translation>
    </message>
    <message>
        <source>cannot write to standard output: %1</source>
        <translation>cannot write to standard output: %1</translation>
    </message>
    <message>
        <source>cannot write a file with an empty name</source>
        <translation>cannot write a file with an empty name</translation>
    </message>
    <message>
        <source>cannot write %1 and %2: they are the same file</source>
        <translation>cannot write %1 and %2: they are the same file</translation>
    </message>
    <message>
        <source>it was replaced by something that is not a file</source>
        <translation>it was replaced by something that is not a file</translation>
    </message>
    <message>
        <source>%1; the files written with it were put back</source>
        <translation>%1; the files written with it were put back</translation>
    </message>
    <message>
        <source>%1; %2 already holds the new contents</source>
        <translation>%1; %2 already holds the new contents</translation>
    </message>
    <message>
        <source>cannot read %1: no temporary file to copy it to: %2</source>
        <translation>cannot read %1: no temporary file to copy it to: %2</translation>
    </message>
    <message>
        <source>not enough memory for an image of %1 x %2 pixels (%3 MiB)</source>
        <translation>not enough memory for an image of %1 x %2 pixels (%3 MiB)</translation>
    </message>
    <message>
        <source>cannot save to %1: the connection file would replace the line file; choose a name ending in .car</source>
        <translation>cannot save to %1: the connection file would replace the line file; choose a name ending in .car</translation>
    </message>
    <message>
        <source>%1 is not a valid selection file: negative raster size %2 x %3</source>
        <translation>%1 is not a valid selection file: negative raster size %2 x %3</translation>
    </message>
    <message>
        <source>%1 is not a valid selection file: a raster of %2 x %3 pixels exceeds the limit of 2147483647 pixels</source>
        <translation>%1 is not a valid selection file: a raster of %2 x %3 pixels exceeds the limit of 2147483647 pixels</translation>
    </message>
    <message>
        <source>%1 is truncated: a raster of %2 x %3 pixels needs %4 bytes, the file has %5</source>
        <translation>%1 is truncated: a raster of %2 x %3 pixels needs %4 bytes, the file has %5</translation>
    </message>
    <message>
        <source>%1 is too short for a selection file: %2 bytes, the header alone needs 8</source>
        <translation>%1 is too short for a selection file: %2 bytes, the header alone needs 8</translation>
    </message>
    <message>
        <source>cannot open %1: it is a folder</source>
        <translation>cannot open %1: it is a folder</translation>
    </message>
    <message>
        <source>cannot write %1: the raster is too large</source>
        <translation>cannot write %1: the raster is too large</translation>
    </message>
    <message>
        <source>line end %1 does not exist: the connection table has %2 ends</source>
        <translation>line end %1 does not exist: the connection table has %2 ends</translation>
    </message>
    <message>
        <source>line end %1 cannot be connected with itself</source>
        <translation>line end %1 cannot be connected with itself</translation>
    </message>
    <message>
        <source>line end %1 is already connected with end %2</source>
        <translation>line end %1 is already connected with end %2</translation>
    </message>
    <message>
        <source>line end %1 is not connected</source>
        <translation>line end %1 is not connected</translation>
    </message>
    <message>
        <source>the coordinate system in %1 is not understood; ignored</source>
        <translation>the coordinate system in %1 is not understood; ignored</translation>
    </message>
    <message>
        <source>damaged or truncated</source>
        <translation>damaged or truncated</translation>
    </message>
    <message>
        <source>not an image of a type this program reads</source>
        <translation>not an image of a type this program reads</translation>
    </message>
    <message>
        <source>cannot open %1: the file holds no image</source>
        <translation>cannot open %1: the file holds no image</translation>
    </message>
    <message>
        <source>cannot open %1: its pixels are of type %2; images with 8- or 16-bit unsigned samples are read</source>
        <translation>cannot open %1: its pixels are of type %2; images with 8- or 16-bit unsigned samples are read</translation>
    </message>
    <message>
        <source>cannot open %1: its bands have different sample types</source>
        <translation>cannot open %1: its bands have different sample types</translation>
    </message>
    <message>
        <source>cannot open %1: its colour table is not RGB or grey</source>
        <translation>cannot open %1: its colour table is not RGB or grey</translation>
    </message>
    <message>
        <source>cannot open %1: it is no image of a type this program reads (PNG, JPEG, TIFF, BMP, GIF, WebP, PBM/PGM/PPM, JPEG 2000, VRT), nor a selection file: %2</source>
        <translation>cannot open %1: it is no image of a type this program reads (PNG, JPEG, TIFF, BMP, GIF, WebP, PBM/PGM/PPM, JPEG 2000, VRT), nor a selection file: %2</translation>
    </message>
    <message>
        <source>line %1</source>
        <translation>line %1</translation>
    </message>
    <message>
        <source>lines %1 and %2</source>
        <translation>lines %1 and %2</translation>
    </message>
    <message>
        <source>elevate: the profile crosses no line</source>
        <translation>elevate: the profile crosses no line</translation>
    </message>
    <message>
        <source>elevate: 1 merged line given heights %1</source>
        <translation>elevate: 1 merged line given heights %1</translation>
    </message>
    <message>
        <source>elevate: %1 merged lines given heights %2 to %3</source>
        <translation>elevate: %1 merged lines given heights %2 to %3</translation>
    </message>
    <message>
        <source>elevate: the profile crosses %1 more than once; kept the height of the first crossing, %2</source>
        <translation>elevate: the profile crosses %1 more than once; kept the height of the first crossing, %2</translation>
    </message>
    <message>
        <source>elevate: %1 had the height %2 from an earlier profile; now %3</source>
        <translation>elevate: %1 had the height %2 from an earlier profile; now %3</translation>
    </message>
    <message>
        <source>the raster (%1 x %2) does not match the document size (%3 x %4)</source>
        <translation>the raster (%1 x %2) does not match the document size (%3 x %4)</translation>
    </message>
    <message>
        <source>a coefficient of its transform is not a finite number</source>
        <translation>a coefficient of its transform is not a finite number</translation>
    </message>
    <message>
        <source>its transform puts every pixel on one line or one point (pixels of no area), so map coordinates cannot be turned back into pixels</source>
        <translation>its transform puts every pixel on one line or one point (pixels of no area), so map coordinates cannot be turned back into pixels</translation>
    </message>
    <message>
        <source>its transform puts the raster&apos;s corners beyond the range of numbers</source>
        <translation>its transform puts the raster&apos;s corners beyond the range of numbers</translation>
    </message>
    <message>
        <source>cannot read %1: it goes on beyond %2 bytes, more than the largest image this program opens</source>
        <translation>cannot read %1: it goes on beyond %2 bytes, more than the largest image this program opens</translation>
    </message>
    <message>
        <source>cannot read %1: copying it to a temporary file failed: %2</source>
        <translation>cannot read %1: copying it to a temporary file failed: %2</translation>
    </message>
    <message>
        <source>%1 is not a regular file of at most 1 MiB; ignored</source>
        <translation>%1 is not a regular file of at most 1 MiB; ignored</translation>
    </message>
    <message>
        <source>the VRT or one of its sources is no regular file of a sane size</source>
        <translation>the VRT or one of its sources is no regular file of a sane size</translation>
    </message>
    <message>
        <source>its VRT sources nest too deeply</source>
        <translation>its VRT sources nest too deeply</translation>
    </message>
    <message>
        <source>a VRT band that takes a file&apos;s bytes as pixels (a raw band) is not read</source>
        <translation>a VRT band that takes a file&apos;s bytes as pixels (a raw band) is not read</translation>
    </message>
    <message>
        <source>its VRT source %1 is not a file in the VRT&apos;s own folder; a VRT may read only files beside it</source>
        <translation>its VRT source %1 is not a file in the VRT&apos;s own folder; a VRT may read only files beside it</translation>
    </message>
    <message>
        <source>its VRT source %1 is no image of a type this program reads</source>
        <translation>its VRT source %1 is no image of a type this program reads</translation>
    </message>
    <message>
        <source>cannot open %1: it is not a regular file</source>
        <translation>cannot open %1: it is not a regular file</translation>
    </message>
    <message>
        <source>cannot read the world file %1: it is not a regular file of at most 1 MiB</source>
        <translation>cannot read the world file %1: it is not a regular file of at most 1 MiB</translation>
    </message>
    <message>
        <source>%1 is not a usable world file: %2</source>
        <translation>%1 is not a usable world file: %2</translation>
    </message>
    <message>
        <source>the georeference of %1 is not usable: %2; the raster is opened without it, at pixel coordinates</source>
        <translation>the georeference of %1 is not usable: %2; the raster is opened without it, at pixel coordinates</translation>
    </message>
    <message>
        <source>the world file given for %1 is not usable for its raster: %2; the raster is opened without it</source>
        <translation>the world file given for %1 is not usable for its raster: %2; the raster is opened without it</translation>
    </message>
    <message>
        <source>&apos;elevate&apos;: the profile&apos;s first point lies more than 4294967296 pixels from the raster</source>
        <translation>&apos;elevate&apos;: the profile&apos;s first point lies more than 4294967296 pixels from the raster</translation>
    </message>
    <message>
        <source>&apos;elevate&apos;: the profile&apos;s second point lies more than 4294967296 pixels from the raster</source>
        <translation>&apos;elevate&apos;: the profile&apos;s second point lies more than 4294967296 pixels from the raster</translation>
    </message>
    <message>
        <source>&apos;elevate&apos;: the height %1 + %2 x %3 of crossing %4 of the profile is beyond the range of numbers; no heights were given</source>
        <translation>&apos;elevate&apos;: the height %1 + %2 x %3 of crossing %4 of the profile is beyond the range of numbers; no heights were given</translation>
    </message>
    <message>
        <source>the format %1 does not write this file under this name (it may want the name to end in its own extension)</source>
        <translation>the format %1 does not write this file under this name (it may want the name to end in its own extension)</translation>
    </message>
    <message>
        <source>%1 % of the ink is specks rather than strokes, which points to the threshold: try another threshold or stroke colour</source>
        <translation>%1 % of the ink is specks rather than strokes, which points to the threshold: try another threshold or stroke colour</translation>
    </message>
    <message>
        <source>the strokes are about %1 px wide, thinner than the tracer follows (4 to 6 px): try a larger working scale</source>
        <translation>the strokes are about %1 px wide, thinner than the tracer follows (4 to 6 px): try a larger working scale</translation>
    </message>
    <message>
        <source>the ink lies in patches about %1 px wide rather than in strokes: try another threshold or stroke colour, or thin the strokes before vectorize</source>
        <translation>the ink lies in patches about %1 px wide rather than in strokes: try another threshold or stroke colour, or thin the strokes before vectorize</translation>
    </message>
    <message>
        <source>try another threshold or stroke colour</source>
        <translation>try another threshold or stroke colour</translation>
    </message>
    <message>
        <source>complete: %1 lines added; the lines cover %2 % of the ink&apos;s length (the traced lines %3 %)</source>
        <translation>complete: %1 lines added; the lines cover %2 % of the ink&apos;s length (the traced lines %3 %)</translation>
    </message>
    <message>
        <source>cannot write the terrain model %1: %2</source>
        <translation>cannot write the terrain model %1: %2</translation>
    </message>
    <message>
        <source>the model has no cells</source>
        <translation>the model has no cells</translation>
    </message>
    <message>
        <source>merged line %1</source>
        <translation>merged line %1</translation>
    </message>
    <message>
        <source>merged lines %1 and %2 more</source>
        <translation>merged lines %1 and %2 more</translation>
    </message>
    <message>
        <source>merged lines %1 and %2</source>
        <translation>merged lines %1 and %2</translation>
    </message>
    <message>
        <source>%1 and %2</source>
        <translation>%1 and %2</translation>
    </message>
    <message>
        <source>the profile meets %1 one after the other, but the contours around them put them at one level (one contour on both sides of a ridge or valley, or two pieces of one contour)</source>
        <translation>the profile meets %1 one after the other, but the contours around them put them at one level (one contour on both sides of a ridge or valley, or two pieces of one contour)</translation>
    </message>
    <message>
        <source>the profile meets %1 one after the other, but the contours around them put %2 intervals between them (the profile passes a gap of a contour between them, or one was not traced)</source>
        <translation>the profile meets %1 one after the other, but the contours around them put %2 intervals between them (the profile passes a gap of a contour between them, or one was not traced)</translation>
    </message>
    <message>
        <source>the profile meets %1 one after the other, but the ground turns there (a hilltop or a hollow): a profile counts one way only</source>
        <translation>the profile meets %1 one after the other, but the ground turns there (a hilltop or a hollow): a profile counts one way only</translation>
    </message>
    <message>
        <source>elevate: %1; the lines after them got no height from this profile</source>
        <translation>elevate: %1; the lines after them got no height from this profile</translation>
    </message>
    <message>
        <source>&apos;heights&apos;: the known point %1 lies on no contour (the nearest merged line is %2 pixels away, more than %3)</source>
        <translation>&apos;heights&apos;: the known point %1 lies on no contour (the nearest merged line is %2 pixels away, more than %3)</translation>
    </message>
    <message>
        <source>heights: the join of lines %1 and %2 mixed two contours; the lines are no longer joined there</source>
        <translation>heights: the join of lines %1 and %2 mixed two contours; the lines are no longer joined there</translation>
    </message>
    <message>
        <source>heights: %1 merged lines: %2 known, %3 derived, %4 from profiles, %5 without a height</source>
        <translation>heights: %1 merged lines: %2 known, %3 derived, %4 from profiles, %5 without a height</translation>
    </message>
    <message>
        <source>heights: the known heights of %1 and %2 are %3 intervals apart, but the contours between them count %4 (a contour missing, or mixed with another, between them)</source>
        <translation>heights: the known heights of %1 and %2 are %3 intervals apart, but the contours between them count %4 (a contour missing, or mixed with another, between them)</translation>
    </message>
    <message>
        <source>heights: %1 would need two heights: it mixes two contours (a join to the wrong line); left without a height</source>
        <translation>heights: %1 would need two heights: it mixes two contours (a join to the wrong line); left without a height</translation>
    </message>
    <message>
        <source>heights: no height for %1 (no known height reaches them through the neighbouring contours, or not which way the ground rises)</source>
        <translation>heights: no height for %1 (no known height reaches them through the neighbouring contours, or not which way the ground rises)</translation>
    </message>
    <message>
        <source>heights: %1 had other heights from a profile</source>
        <translation>heights: %1 had other heights from a profile</translation>
    </message>
    <message>
        <source>cannot write %1: terrain models need GDAL, and this program was built without it</source>
        <translation>cannot write %1: terrain models need GDAL, and this program was built without it</translation>
    </message>
    <message>
        <source>cannot write %1: no contour has a height (give them heights with &apos;heights&apos; or &apos;elevate&apos; first)</source>
        <translation>cannot write %1: no contour has a height (give them heights with &apos;heights&apos; or &apos;elevate&apos; first)</translation>
    </message>
    <message>
        <source>the profile meets %1 a second time before %2 (the ground goes down again, or the line mixes two contours)</source>
        <translation>the profile meets %1 a second time before %2 (the ground goes down again, or the line mixes two contours)</translation>
    </message>
    <message>
        <source>the format %1 wrote no file</source>
        <translation>the format %1 wrote no file</translation>
    </message>
    <message>
        <source>%1 beside its VRT source %2 is not a regular file</source>
        <translation>%1 beside its VRT source %2 is not a regular file</translation>
    </message>
    <message>
        <source>warning: only %1 % of the ink&apos;s length is covered by lines: %2</source>
        <translation>warning: only %1 % of the ink&apos;s length is covered by lines: %2</translation>
    </message>
    <message>
        <source>cannot open %1 at --scale %2: the working raster would have more than 2147483647 pixels</source>
        <translation>cannot open %1 at --scale %2: the working raster would have more than 2147483647 pixels</translation>
    </message>
    <message>
        <source>the strokes are about %1 pixels wide: traced at %2 times the image&apos;s resolution (--scale 1 to trace at its own)</source>
        <translation>the strokes are about %1 pixels wide: traced at %2 times the image&apos;s resolution (--scale 1 to trace at its own)</translation>
    </message>
    <message>
        <source>the raster has a coordinate system (--srs) but no georeference to place the lines in it: give a world file with --world as well</source>
        <translation>the raster has a coordinate system (--srs) but no georeference to place the lines in it: give a world file with --world as well</translation>
    </message>
    <message>
        <source>GDAL cannot read the raster&apos;s coordinate system</source>
        <translation>GDAL cannot read the raster&apos;s coordinate system</translation>
    </message>
    <message>
        <source>GDAL cannot read the coordinate system of --to-srs</source>
        <translation>GDAL cannot read the coordinate system of --to-srs</translation>
    </message>
    <message>
        <source>--to-srs reprojects from the raster&apos;s coordinate system, and the raster has none: give --world and --srs (or --srs for a georeferenced raster)</source>
        <translation>--to-srs reprojects from the raster&apos;s coordinate system, and the raster has none: give --world and --srs (or --srs for a georeferenced raster)</translation>
    </message>
    <message>
        <source>%1 holds longitude and latitude, and the lines have no coordinate system: give --world and --srs (or --srs for a raster with a georeference of its own), or export to GeoPackage (.gpkg), which keeps plain pixel coordinates</source>
        <translation>%1 holds longitude and latitude, and the lines have no coordinate system: give --world and --srs (or --srs for a raster with a georeference of its own), or export to GeoPackage (.gpkg), which keeps plain pixel coordinates</translation>
    </message>
    <message>
        <source>--append: it is no %1 file</source>
        <translation>--append: it is no %1 file</translation>
    </message>
    <message>
        <source>cannot read it to add to it</source>
        <translation>cannot read it to add to it</translation>
    </message>
    <message>
        <source>cannot export to %1: the name must end in %2 or %3</source>
        <translation>cannot export to %1: the name must end in %2 or %3</translation>
    </message>
    <message>
        <source>cannot export to %1: the name must end in %2 or %3 (or give the format with --format)</source>
        <translation>cannot export to %1: the name must end in %2 or %3 (or give the format with --format)</translation>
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
    <message>
        <source>Exportovat</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>Spojení upravená ručně nejsou uložena.</source>
        <translation>Connections edited by hand are not saved.</translation>
    </message>
    <message>
        <source>Výšky vrstevnic nejsou exportovány.</source>
        <translation>Contour heights are not exported.</translation>
    </message>
    <message>
        <source>a</source>
        <translation>and</translation>
    </message>
    <message>
        <source>Soubor %1 už existuje. Nahradit ho?</source>
        <translation>The file %1 already exists. Replace it?</translation>
    </message>
    <message>
        <source>Soubory %1 už existují. Nahradit je?</source>
        <translation>The files %1 already exist. Replace them?</translation>
    </message>
    <message>
        <source>Uloženo: %1</source>
        <translation>Saved: %1</translation>
    </message>
    <message>
        <source>Exportováno: %1</source>
        <translation>Exported: %1</translation>
    </message>
    <message>
        <source>Konec</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Ano</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Ne</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Všechny čitelné soubory</source>
        <translation>All files the program reads</translation>
    </message>
    <message>
        <source>Čáry</source>
        <translation>Lines</translation>
    </message>
    <message>
        <source>Otevře selekci (.bis) nebo obrázek; dosavadní čáry a spojení zahodí</source>
        <translation>Opens a selection (.bis) or an image; drops the lines and connections so far</translation>
    </message>
    <message>
        <source>Vyplní tečky a zářezy pozadí uvnitř tahů</source>
        <translation>Fills background specks and notches inside strokes</translation>
    </message>
    <message>
        <source>Ztenčí každý tah ze všech čtyř stran</source>
        <translation>Thins every stroke from all four sides</translation>
    </message>
    <message>
        <source>Ztenčí každý tah z jedné strany; strana se s každým během mění</source>
        <translation>Thins every stroke from one side; the side changes from run to run</translation>
    </message>
    <message>
        <source>Převede tahy rastru na čáry</source>
        <translation>Traces the raster&apos;s strokes into lines</translation>
    </message>
    <message>
        <source>Spojí konce čar, které k sobě patří, a spočítá konce, které zůstaly bez partnera</source>
        <translation>Joins the line ends that belong together and counts the ends left without a partner</translation>
    </message>
    <message>
        <source>Zapíše čáry do souboru .car a tabulku jejich konců do souboru .kon vedle něj</source>
        <translation>Writes the lines to a .car file and the table of their ends to a .kon file beside it</translation>
    </message>
    <message>
        <source>Zapíše čáry a spojení pro kreslicí, CAD a GIS programy (SVG, DXF, GeoJSON, GeoPackage…)</source>
        <translation>Writes the lines and connections for drawing, CAD and GIS programs (SVG, DXF, GeoJSON, GeoPackage…)</translation>
    </message>
    <message>
        <source>Doplnit chybějící čáry</source>
        <translation>Complete the missing lines</translation>
    </message>
    <message>
        <source>Dotáhne čáry tam, kde vektorizace tahy vynechala (krátké nebo tenké tahy), a připojí je ke koncům, na které navazují</source>
        <translation>Traces lines where vectorizing left strokes out (short or thin strokes) and hooks them onto the ends they continue</translation>
    </message>
    <message>
        <source>Dá vrstevnicím, které profil protne, výšky od první po intervalu</source>
        <translation>Gives the contours the profile crosses heights from the first one on, one interval apart</translation>
    </message>
    <message>
        <source>Dopočítá výšky vrstevnic z intervalu a z výšek vrstevnic, na které kliknete</source>
        <translation>Works out the contours&apos; heights from the interval and the heights of the contours you click</translation>
    </message>
    <message>
        <source>Barva tahů</source>
        <translation>Stroke colour</translation>
    </message>
    <message>
        <source>Tahy jsou pixely vybraných barev. Klikněte do náhledu na barvu tahů nebo na její vzorek; s Ctrl přidáte další barvu.</source>
        <translation>Strokes are the pixels of the chosen colours. Click the strokes&apos; colour in the preview or its swatch; with Ctrl you add another colour.</translation>
    </message>
    <message>
        <source>%1: %2 % obrázku</source>
        <translation>%1: %2 % of the picture</translation>
    </message>
</context>
<context>
    <name>UnsavedQuestion</name>
    <message>
        <source>Uložit změny?</source>
        <translation>Save changes?</translation>
    </message>
    <message>
        <source>Uložit</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Zahodit</source>
        <translation>Discard</translation>
    </message>
    <message>
        <source>Zrušit</source>
        <translation>Cancel</translation>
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
        <source>čára %1</source>
        <translation>line %1</translation>
    </message>
    <message>
        <source>Chyba %1 z %2</source>
        <translation>Error %1 of %2</translation>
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
        <source>čára %1, %2</source>
        <translation>line %1, %2</translation>
    </message>
    <message>
        <source>začátek</source>
        <translation>start</translation>
    </message>
    <message>
        <source>konec</source>
        <translation>end</translation>
    </message>
    <message>
        <source>Čísla čar</source>
        <translation>Line numbers</translation>
    </message>
    <message>
        <source>Spojení</source>
        <translation>Connections</translation>
    </message>
    <message>
        <source>Rastr</source>
        <translation>Raster</translation>
    </message>
    <message>
        <source>Přerušit</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Posunout vlevo</source>
        <translation>Move left</translation>
    </message>
    <message>
        <source>Posunout vpravo</source>
        <translation>Move right</translation>
    </message>
    <message>
        <source>Posunout nahoru</source>
        <translation>Move up</translation>
    </message>
    <message>
        <source>Posunout dolů</source>
        <translation>Move down</translation>
    </message>
    <message>
        <source>O stránku nahoru</source>
        <translation>Page up</translation>
    </message>
    <message>
        <source>O stránku dolů</source>
        <translation>Page down</translation>
    </message>
    <message>
        <source>mapa %1; %2</source>
        <translation>map %1, %2</translation>
    </message>
    <message>
        <source>Výškový profil: klikněte na konec profilu (Esc zruší)</source>
        <translation>Height profile: click the profile&apos;s end (Esc cancels)</translation>
    </message>
    <message>
        <source>Výškový profil: klikněte na začátek profilu (Esc zruší)</source>
        <translation>Height profile: click the profile&apos;s start (Esc cancels)</translation>
    </message>
    <message>
        <source>Vyberte druhý konec (první: %1; Esc zruší)</source>
        <translation>Pick the second end (first: %1; Esc cancels)</translation>
    </message>
    <message>
        <source>Vybráno spojení: %1 – %2</source>
        <translation>Connection selected: %1 – %2</translation>
    </message>
    <message>
        <source>%1 × %2 px</source>
        <translation>%1 × %2 px</translation>
    </message>
    <message>
        <source>Výšky vrstevnic</source>
        <translation>Contour heights</translation>
    </message>
    <message>
        <source>Výšky vrstevnic: klikněte na vrstevnici známé výšky (Esc zruší)</source>
        <translation>Contour heights: click a contour of known height (Esc cancels)</translation>
    </message>
</context>
</TS>
