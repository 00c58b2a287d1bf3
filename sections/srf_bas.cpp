// The Surfer scripter's BASIC script of a section export: a variable section
// that carries the page, the plot window, the titles and the file names of
// the export, then a fixed drawing section that builds the plot from the
// files written beside it and saves it as a Surfer document. The script is
// only written here, never run; the outside package reads it on Windows.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/clock_util.h"
#include "common/common_tables.h"
#include "common/log_file.h"
#include "common/namelist.h"
#include "common/prg.h"
#include "common/str_util.h"
#include "common/str_util_conv.h"
#include "sections/pantero.h"
#include "sections/plt_data.h"
#include "sections/srf_plot.h"
#include "sections/srf_write.h"
#include "sections/section_util.h"
#include "sections/store.h"

namespace srf_plot {

namespace {

using namespace detail;

// A comment line of an apostrophe and 77 equals signs.
constexpr std::string_view kSep = "'=============================================================================";
// One apostrophe and 77 equals signs make 78; a miscounted edit of the literal stops the build.
static_assert(kSep.size() == 78);

// Paper dimensions the page is raised to, in centimetres.
constexpr std::array<float, 4> PAPERCM = {21.5f, 27.9f, 35.5f, 43.1f};

// When a line of the drawing section is written.
enum class when : std::uint8_t { all, job, line, res, ip, scalebar, stations };

// One line of the script with the condition under which it is written. The lines of a With block,
// from With to End With, need the same condition, or the script would be left with an unbalanced
// block.
struct template_line {
    when w;
    std::string_view text;  // "{c}", "{name}" and "{unit}" are filled in
};

// The drawing section, in order. Its irregularities (the outer title-block
// rectangle added twice, the blank missing before one ")", the two blanks
// after "MapFrame.Name =", the never-assigned lntitle2$) are what the
// scripter has always been given and are kept as they are.
constexpr auto all = when::all, job = when::job, line = when::line, res = when::res, ip = when::ip,
               scalebar = when::scalebar, stations = when::stations;
// The lines run from top to bottom in BASIC, so a name must be set before it is used: puscale#,
// xdcmin# and the like come from the variable section, xc# and yc# from lines just above their
// use. A line ending in "_" continues on the next one, and the pair must stay together. Besides
// the placeholders named above, {gx} and {gs} take the gloss's distance from the right edge and
// its point size. The raw strings carry a ~ delimiter because BASIC text such as "({unit})"
// contains a parenthesis followed by a quote, which would end a plain raw string.
constexpr template_line kDrawing[] = {
    // Application, document, page and default font.
    {all, R"~(' Create a Surfer Application object and assign it to variable SurferApp)~"},
    {all, R"~( Set SurferApp = CreateObject("Surfer.Application"))~"},
    {all, R"~( SurferApp.Visible = True)~"},
    {all, R"~( SurferApp.WindowState = srfWindowStateMaximized)~"},
    {all, R"~( SurferApp.ScreenUpdating = False)~"},
    {all, R"~( )~"},
    {all, R"~(' Create a plot document in Surfer and assign it to variable Plot)~"},
    {all, R"~( Set Plot = SurferApp.Documents.Add(srfDocPlot))~"},
    {all, R"~( Set Shapes = Plot.Shapes)~"},
    {all, R"~( )~"},
    {all, R"~(' Set page layout)~"},
    {all, R"~( With Plot.PageSetup)~"},
    {all, R"~(   .Orientation = PageOrientation%)~"},
    {all, R"~(   .Width = xpagemax#)~"},
    {all, R"~(   .Height = ypagemax#)~"},
    {all, R"~( End With)~"},
    {all, R"~(' Set default font attributes)~"},
    {all, R"~( With Plot.DefaultFont)~"},
    {all, R"~(   .Face = "Arial")~"},
    {all, R"~(   .Size = 10)~"},
    {all, R"~(   .Color = srfColorBlack)~"},
    {all, R"~(   .HAlign = srfTACenter)~"},
    {all, R"~(   .VAlign = srfTABaseline)~"},
    {all, R"~( End With)~"},
    {all, R"~( )~"},
    // Line title, bearings, surround box and title-block rules.
    {all, kSep},
    {all, R"~(' Surfer script for drawing text and surround box.)~"},
    {all, kSep},
    {all, R"~(' Draw line-title text)~"},
    {all, R"~( With Shapes.AddText(x:=xdcmid#, y:=ydcmax#+1.5/puscale#, Text:=sLnTitle$))~"},
    {all, R"~(   .Name = "sLnTitle")~"},
    {all, R"~(   .Font.Size = 14)~"},
    {all, R"~(   .Font.HAlign = srfTACenter)~"},
    {all, R"~(   .Font.VAlign = srfTABottom)~"},
    {all, R"~( End With)~"},
    {all, R"~( With Shapes.AddText(x:=xdcmin#, y:=ydcmax#+0.5/puscale#, Text:=sBrgLeft$))~"},
    {all, R"~(   .Name = "sBrgLeft")~"},
    {all, R"~(   .Font.Size = 10)~"},
    {all, R"~(   .Font.HAlign = srfTARight)~"},
    {all, R"~(   .Font.VAlign = srfTABaseline)~"},
    {all, R"~( End With)~"},
    {all, R"~( With Shapes.AddText(x:=xdcmax#+0.2/puscale#, y:=ydcmax#+0.5/puscale#, Text:=sBrgRight$))~"},
    {all, R"~(   .Name = "sBrgRight")~"},
    {all, R"~(   .Font.Size = 10)~"},
    {all, R"~(   .Font.HAlign = srfTALeft)~"},
    {all, R"~(   .Font.VAlign = srfTABaseline)~"},
    {all, R"~( End With)~"},
    {all, R"~( )~"},
    {all, R"~(' Draw surround box)~"},
    {all, R"~( With Shapes.AddRectangle(Left:=xoffset#, Bottom:=yoffset#, Right:=fXPgMax#, Top:=fYPgMax# ))~"},
    {all, R"~(   .Line.Width = 0.05/puscale#)~"},
    {all, R"~( End With)~"},
    {all, R"~( )~"},
    {all, R"~(' Draw title-block lines)~"},
    {all, R"~( With Shapes.AddRectangle(Left:=fXPgMax#-10.0/puscale#, Bottom:=yoffset#, Right:=fXPgMax#, Top:=yoffset#+5.5/puscale# ))~"},
    {all, R"~(   .Line.Width = 0.02/puscale#)~"},
    {all, R"~( End With)~"},
    {all, R"~( Plot.DefaultLine.Width = 0.02/puscale#)~"},
    {all, R"~( With Shapes)~"},
    {all, R"~(   .AddRectangle(Left:=fXPgMax#-10.0/puscale#, Bottom:=yoffset#, Right:=fXPgMax#, Top:=yoffset#+5.5/puscale# ))~"},
    {all, R"~(   .AddRectangle(Left:=fXPgMax#-10.0/puscale#, Bottom:=yoffset#+0.5/puscale#, Right:=fXPgMax#, Top:=yoffset#+1.0/puscale# ))~"},
    {all, R"~(   .AddRectangle(Left:=fXPgMax#-10.0/puscale#, Bottom:=yoffset#+1.0/puscale#, Right:=fXPgMax#, Top:=yoffset#+1.5/puscale#))~"},
    {all, R"~(   .AddRectangle(Left:=fXPgMax#-8.0/puscale#, Bottom:=yoffset#+0.5/puscale#, Right:=fXPgMax#-6.0/puscale#, Top:=yoffset#+1.5/puscale# ))~"},
    {all, R"~(   .AddRectangle(Left:=fXPgMax#-4.0/puscale#, Bottom:=yoffset#, Right:=fXPgMax#-2.0/puscale#, Top:=yoffset#+1.5/puscale# ))~"},
    {all, R"~( End With)~"},
    {all, R"~( )~"},
    // Title-block texts.
    {all, R"~(' Draw line-title text in title block)~"},
    {job, R"~( xc#= fXPgMax# - 5.0/puscale#)~"},
    {job, R"~( yc#= fYPgMax# - 1.5/puscale#)~"},
    {job, R"~( With Shapes.AddText(x:=xc#, y:=yc#, Text:=sJobName$))~"},
    {job, R"~(   .Name = "sJobName")~"},
    {job, R"~(   .Font.Size = 14)~"},
    {job, R"~(   .Font.HAlign = srfTACenter)~"},
    {job, R"~(   .Font.VAlign = srfTABottom)~"},
    {job, R"~( End With)~"},
    {line, R"~( xc#= fXPgMax# - 5.0/puscale#)~"},
    {line, R"~( yc#= fYPgMax# - 2.2/puscale#)~"},
    {line, R"~( With Shapes.AddText(x:=xc#, y:=yc#, Text:=sLineName$))~"},
    {line, R"~(   .Name = "line")~"},
    {line, R"~(   .Font.Size = 14)~"},
    {line, R"~(   .Font.HAlign = srfTACenter)~"},
    {line, R"~(   .Font.VAlign = srfTABottom)~"},
    {line, R"~( End With)~"},
    {all, R"~( )~"},
    {all, R"~(' TB title)~"},
    {all, R"~( xc#= fXPgMax# - 5.0/puscale#)~"},
    {all, R"~( yc#= yoffset# + 4.65/puscale#)~"},
    {all, R"~( With Shapes.AddText(x:=xc#, y:=yc#, Text:=sTbTitle$))~"},
    {all, R"~(   .Name = "sTbTitle")~"},
    {all, R"~(   .Font.Size = 14)~"},
    {all, R"~(   .Font.HAlign = srfTACenter)~"},
    {all, R"~(   .Font.VAlign = srfTATop)~"},
    {all, R"~( End With)~"},
    {all, R"~( )~"},
    {all, R"~(' TB gloss)~"},
    {all, R"~( xc#= fXPgMax# - {gx}/puscale#)~"},
    {all, R"~( yc#= yoffset# + 7.0/puscale#)~"},
    {all, R"~( With Shapes.AddText(x:=xc#, y:=yc#, Text:=sTbGloss$))~"},
    {all, R"~(   .Name = "sTbGloss")~"},
    {all, R"~(   .Font.Size = {gs})~"},
    {all, R"~(   .Font.HAlign = srfTALeft)~"},
    {all, R"~(   .Font.VAlign = srfTABottom)~"},
    {all, R"~( End With)~"},
    {all, R"~( )~"},
    {all, R"~(' TB labels)~"},
    {all, R"~( With Plot.DefaultFont)~"},
    {all, R"~(   .Size = 8)~"},
    {all, R"~(   .HAlign = srfTACenter)~"},
    {all, R"~(   .VAlign = srfTAVCenter)~"},
    {all, R"~( End With)~"},
    {all, R"~( xc#= fXPgMax# - 11.0/puscale#)~"},
    {all, R"~( yc#= yoffset# + 1.2/puscale#)~"},
    {all, R"~( dx#= 2.0/puscale#)~"},
    {all, R"~( With Shapes)~"},
    {all, R"~(   .AddText( x:=xc#+1*dx#, y:=yc#, Text:=sTbLabel$(1) ))~"},
    {all, R"~(   .AddText( x:=xc#+2*dx#, y:=yc#, Text:=sTbLabel$(2) ))~"},
    {all, R"~(   .AddText( x:=xc#+3*dx#, y:=yc#, Text:=sTbLabel$(3) ))~"},
    {all, R"~(   .AddText( x:=xc#+4*dx#, y:=yc#, Text:=sTbLabel$(4) ))~"},
    {all, R"~(   .AddText( x:=xc#+5*dx#, y:=yc#, Text:=sTbLabel$(5) ))~"},
    {all, R"~( End With)~"},
    {all, R"~( )~"},
    {all, R"~(' TB text)~"},
    {all, R"~( xc#= fXPgMax# - 11.0/puscale#)~"},
    {all, R"~( yc#= yoffset# + 0.7/puscale#)~"},
    {all, R"~( dx#= 2.0/puscale#)~"},
    {all, R"~( With Shapes)~"},
    {all, R"~(   .AddText( x:=xc#+1*dx#, y:=yc#, Text:=sTbText$(1) ))~"},
    {all, R"~(   .AddText( x:=xc#+2*dx#, y:=yc#, Text:=sTbText$(2) ))~"},
    {all, R"~(   .AddText( x:=xc#+3*dx#, y:=yc#, Text:=sTbText$(3) ))~"},
    {all, R"~(   .AddText( x:=xc#+4*dx#, y:=yc#, Text:=sTbText$(4) ))~"},
    {all, R"~(   .AddText( x:=xc#+5*dx#, y:=yc#, Text:=sTbText$(5) ))~"},
    {all, R"~(    yc#= yoffset# + 0.2/puscale#)~"},
    {all, R"~(    xc#= fXPgMax# - 8.5/puscale#)~"},
    {all, R"~(   .AddText( x:=xc#, y:=yc#, Text:=sTbText$(6) ))~"},
    {all, R"~(    xc#= fXPgMax# - 3.0/puscale#)~"},
    {all, R"~(   .AddText( x:=xc#, y:=yc#, Text:=sTbText$(7) ))~"},
    {all, R"~( End With)~"},
    {all, R"~( )~"},
    // Contour map, posts, topography mask and overlay.
    {all, kSep},
    {res, R"~(' Surfer script for contouring and posting smooth-model resistivity.)~"},
    {ip, R"~(' Surfer script for contouring and posting smooth-model IP.)~"},
    {all, kSep},
    {all, R"~(' Indicies of *.csv x, y & z columns (starting with number 1), zCol used for posting.)~"},
    {all, R"~( xCol%=1)~"},
    {all, R"~( yCol%=2)~"},
    {all, R"~( zCol%=4)~"},
    {all, R"~( )~"},
    {all, R"~(' Create a filled contour map)~"},
    {all, R"~( Set MapFrame = Shapes.AddContourMap(CSGrdFile$))~"},
    {all, R"~( Set ContourMap = MapFrame.Overlays(1))~"},
    {all, R"~( With ContourMap)~"},
    {all, R"~(   .Name = "InvMod Contour")~"},
    {all, R"~(   .Levels.LoadFile(CSLvlFile$))~"},
    {all, R"~(   .Levels.SetLabelFrequency(FirstIndex:=1, NumberToSet:=1, NumberToSkip:=2))~"},
    {all, R"~(   .Levels.SetHachFrequency( FirstIndex:=1, NumberToSet:=1, NumberToSkip:=0 ))~"},
    {all, R"~(   .HachDirection = srfConHachDownhill)~"},
    {all, R"~(   .HachLength = 0.02/puscale#)~"},
    {all, R"~(   .LabelLabelDist = 5.0/puscale#)~"},
    {all, R"~(   .LabelEdgeDist = 0.6/puscale#)~"},
    {all, R"~(   .LabelFormat.NumDigits = NCntDec%)~"},
    {all, R"~(   .LabelFont.Size = 8)~"},
    {all, R"~(   .LabelFormat.Type=srfLabFixed)~"},
    {all, R"~(   .SmoothContours = srfConSmoothNone)~"},
    {all, R"~(   .FillContours = True)~"},
    {all, R"~( End With)~"},
    {all, R"~( )~"},
    {all, R"~(' Post data value positions)~"},
    {all, R"~( Set PostMapFrame = Shapes.AddPostMap( DataFileName:=CSCsvFile$, xCol:=xCol%, yCol:=yCol% ))~"},
    {all, R"~( With PostMapFrame.Overlays(1))~"},
    {all, R"~(   .Name = "InvMod Post")~"},
    {all, R"~(   .SetSymbolScaling( Method:=srfPostFixed, SymbolHeight1:=0.13/puscale# ))~"},
    {all, R"~(   .Symbol.Index = 0)~"},
    {all, R"~( End With)~"},
    {all, R"~( )~"},
    {stations, R"~(' Post station positions)~"},
    {stations, R"~( Set StnMapFrame = Shapes.AddPostMap( DataFileName:=CSTxtFile$, xCol:=1, yCol:=2, LabCol:=3 ))~"},
    {stations, R"~(' The posts stand along the top edge: their map spans the whole plot window.)~"},
    {stations, R"~( StnMapFrame.SetLimits( xMin:=xmin#, xMax:=xmax#, yMin:=ymin#, yMax:=ymax# ))~"},
    {stations, R"~( With StnMapFrame.Overlays(1))~"},
    {stations, R"~(   .Name = "InvMod Station")~"},
    {stations, R"~(   .SetSymbolScaling( Method:=srfPostFixed, SymbolHeight1:=0.25/puscale# ))~"},
    {stations, R"~(   .Symbol.Index = 0)~"},
    {stations, R"~(    With .LabelFont)~"},
    {stations, R"~(      .Size = 10)~"},
    {stations, R"~(      .HAlign = srfTARight)~"},
    {stations, R"~(      .VAlign = srfTACenter)~"},
    {stations, R"~(    End With)~"},
    {stations, R"~(   .LabelAngle = -90)~"},
    {stations, R"~(   .LabelPos = srfPostPosAbove)~"},
    {stations, R"~(   .LabelFormat.Type = srfLabFixed)~"},
    {stations, R"~(   .LabelFormat.NumDigits = NSDec%)~"},
    {stations, R"~( End With)~"},
    {stations, R"~( )~"},
    {all, R"~(' Load topographic outline)~"},
    {all, R"~( Set BaseMapFrame = Shapes.AddBaseMap( ImportFileName:=CSBlnFile$))~"},
    {all, R"~( With BaseMapFrame.Overlays(1))~"},
    {all, R"~(   .Name = "InvMod Topo")~"},
    {all, R"~(    With .Fill)~"},
    {all, R"~(      .ForeColor = srfColorWhite)~"},
    {all, R"~(      .Pattern = "Solid")~"},
    {all, R"~(      .Transparent = False)~"},
    {all, R"~(    End With)~"},
    {all, R"~( End With)~"},
    {all, R"~( )~"},
    {all, R"~(' Overlay contour, post and base maps)~"},
    {all, R"~( Plot.Selection.DeselectAll)~"},
    {all, R"~( MapFrame.Selected = True)~"},
    {stations, R"~( StnMapFrame.Selected = True)~"},
    {all, R"~( BaseMapFrame.Selected = True)~"},
    {all, R"~( PostMapFrame.Selected = True)~"},
    {all, R"~( Plot.Selection.OverlayMaps)~"},
    {all, R"~( Plot.Selection.DeselectAll)~"},
    {all, R"~( MapFrame.Name =  "InvMod")~"},
    {all, R"~( )~"},
    {all, R"~(' Mask out topography)~"},
    {all, R"~( With MapFrame)~"},
    {all, R"~(   .Overlays("InvMod Post").SetZOrder(Zorder:=srfZOToFront))~"},
    {all, R"~(   .Overlays("InvMod Topo").SetZOrder(Zorder:=srfZOToFront))~"},
    {all, R"~(   .Overlays("InvMod Contour").SetZOrder(Zorder:=srfZOToBack))~"},
    {all, R"~( End With)~"},
    {all, R"~( )~"},
    // Axes and map placement.
    {all, R"~(' Set top axis attributes)~"},
    {all, R"~( With MapFrame.Axes("Top Axis"))~"},
    {all, R"~(   .SetScale( Minimum:=xmin#, Maximum:=xmax#, MajorInterval:=xinc#, _)~"},
    {all, R"~(      FirstMajorTick:=xmin#, LastMajorTick:=xmax#, Cross1:=ymax# ))~"},
    {all, R"~(   .Title = lntitle2$)~"},
    {all, R"~(   .TitleFont.Size = 12)~"},
    {all, R"~(   .TitleOffset2 = 1.0/puscale#)~"},
    {all, R"~(   .ShowLabels = False)~"},
    {all, R"~(   .LabelFont.Size = 10)~"},
    {all, R"~(   .LabelFormat.NumDigits = 0)~"},
    {all, R"~(   .LabelFormat.Type = srfLabFixed)~"},
    {all, R"~(   .LabelAngle = -90)~"},
    {all, R"~(   .MajorTickType = srfTickNone)~"},
    {all, R"~(   .MinorTickType = srfTickNone)~"},
    {all, R"~( End With)~"},
    {all, R"~( )~"},
    {all, R"~(' Set bottom axis attributes)~"},
    {all, R"~( With MapFrame.Axes("Bottom Axis"))~"},
    {all, R"~(   .SetScale( Minimum:=xmin#, Maximum:=xmax#, MajorInterval:=xinc#, _)~"},
    {all, R"~(      FirstMajorTick:=xmin#, LastMajorTick:=xmax#, Cross1:=ymin# ))~"},
    {all, R"~(   .ShowLabels = False)~"},
    {all, R"~(   .LabelFont.Size = 10)~"},
    {all, R"~(   .LabelFormat.NumDigits = 0)~"},
    {all, R"~(   .LabelFormat.Type = srfLabFixed)~"},
    {all, R"~(   .LabelAngle = -90)~"},
    {all, R"~(   .MajorTickType = srfTickNone)~"},
    {all, R"~(   .MinorTickType = srfTickNone)~"},
    {all, R"~( End With)~"},
    {all, R"~( )~"},
    {all, R"~(' Set left axis attributes (leave labels and ticks off until map is repositioned))~"},
    {all, R"~( FirstYTic#=CInt(ymin#/yinc#)*yinc#)~"},
    {all, R"~( If FirstYTic# < ymin# Then FirstYTic#=FirstYTic#+yinc#)~"},
    {all, R"~( If FirstYTic# < ymin# Then FirstYTic#=FirstYTic#+yinc#)~"},
    {all, R"~( With MapFrame.Axes("Left Axis"))~"},
    {all, R"~(   .SetScale( Minimum:=ymin#, Maximum:=ymax#, MajorInterval:=yinc#, _)~"},
    {all, R"~(      FirstMajorTick:=FirstYTic#, LastMajorTick:=ymax#, Cross1:=xmin# ))~"},
    {all, R"~(   .ShowLabels = False)~"},
    {all, R"~(   .LabelFont.Size = 10)~"},
    {all, R"~(   .LabelFormat.NumDigits = 0)~"},
    {all, R"~(   .LabelFormat.Type = srfLabFixed)~"},
    {all, R"~(   .LabelAngle = -90)~"},
    {all, R"~(   .LabelOffset = 0.1/puscale#)~"},
    {all, R"~(   .MajorTickLength = 0.127/puscale#)~"},
    {all, R"~(   .MajorTickType = srfTickNone)~"},
    {all, R"~(   .MinorTickType = srfTickNone)~"},
    {all, R"~( End With)~"},
    {all, R"~( )~"},
    {all, R"~(' Set right axis attributes)~"},
    {all, R"~( With MapFrame.Axes("Right Axis"))~"},
    {all, R"~(   .SetScale( Minimum:=ymin#, Maximum:=ymax#, MajorInterval:=yinc#, _)~"},
    {all, R"~(      FirstMajorTick:=FirstYTic#, LastMajorTick:=ymax#, Cross1:=xmax# ))~"},
    {all, R"~(   .Title = "Elevation ("+LengthUnits$+")")~"},
    {all, R"~(    With .TitleFont)~"},
    {all, R"~(      .Size = 12)~"},
    {all, R"~(      .HAlign = srfTACenter)~"},
    {all, R"~(      .VAlign = srfTAVCenter)~"},
    {all, R"~(    End With)~"},
    {all, R"~(   .TitleOffset1 = 0.0)~"},
    {all, R"~(   .TitleOffset2 = 0.0)~"},
    {all, R"~(   .TitleAngle = 180)~"},
    {all, R"~(   .ShowLabels = True)~"},
    {all, R"~(   .LabelFont.Size = 10)~"},
    {all, R"~(   .LabelFormat.NumDigits = 0)~"},
    {all, R"~(   .LabelFormat.Type = srfLabFixed)~"},
    {all, R"~(   .LabelAngle = -90)~"},
    {all, R"~(   .LabelOffset = 0.1/puscale#)~"},
    {all, R"~(   .MajorTickLength = 0.127/puscale#)~"},
    {all, R"~(   .MajorTickType = srfTickOut)~"},
    {all, R"~(   .MinorTickType = srfTickNone)~"},
    {all, R"~( End With)~"},
    {all, R"~( )~"},
    {all, R"~(' Move and size the map)~"},
    {all, R"~( With MapFrame)~"},
    {all, R"~(   .xMapPerPU = xscale#)~"},
    {all, R"~(   .yMapPerPU = yscale#)~"},
    {all, R"~(   .Selected = True)~"},
    {all, R"~( End With)~"},
    {all, R"~( With Plot.Selection)~"},
    {all, R"~(   .Left = xdcmin#)~"},
    {all, R"~(   .Top = ydcmin# + .Height)~"},
    {all, R"~(   .DeselectAll)~"},
    {all, R"~( End With)~"},
    {all, R"~( )~"},
    {all, R"~(' Turn left-axis ticks and tick labels on.)~"},
    {all, R"~( With MapFrame.Axes("Left Axis"))~"},
    {all, R"~(   .ShowLabels = True)~"},
    {all, R"~(   .MajorTickType = srfTickOut)~"},
    {all, R"~(   .MinorTickType = srfTickNone)~"},
    {all, R"~( End With)~"},
    // Length scale bar.
    {scalebar, R"~( )~"},
    {scalebar, R"~(' Draw length scale bar)~"},
    {scalebar, R"~( With MapFrame.ScaleBars.Add)~"},
    {scalebar, R"~(   .Name = "Scale Bar")~"},
    {scalebar, R"~(   .Axis = srfTrackX)~"},
    {scalebar, R"~(   .CycleSpacing = {c}*xinc#)~"},
    {scalebar, R"~(   .LabelIncrement = {c}*xinc#)~"},
    {scalebar, R"~(    With .LabelFormat)~"},
    {scalebar, R"~(      .NumDigits = 0)~"},
    {scalebar, R"~(      .Type = srfLabFixed)~"},
    {scalebar, R"~(      .Postfix = LengthUnits$)~"},
    {scalebar, R"~(    End With)~"},
    {scalebar, R"~(   .LabelFont.Size = 8)~"},
    {scalebar, R"~(   .Selected = True)~"},
    {scalebar, R"~( End With)~"},
    {scalebar, R"~(' Move length scale bar to bottom of map)~"},
    {scalebar, R"~( With Plot.Selection)~"},
    {scalebar, R"~(   .Left = xdcmid#- 4*xinc#/xscale#)~"},
    {scalebar, R"~(   .Top = yoffset#+ylmargin#/2.0 + .Height)~"},
    {scalebar, R"~(   .DeselectAll)~"},
    {scalebar, R"~( End With)~"},
    // Colour scale, redraw, save and end.
    {all, R"~(' Draw color scale bar)~"},
    {all, R"~( With MapFrame.Overlays("InvMod Contour"))~"},
    {all, R"~(   .ShowColorScale = True)~"},
    {all, R"~(   Set ColorScale = .ColorScale)~"},
    {all, R"~( End With)~"},
    {all, R"~(' Get color scale height (page units))~"},
    {all, R"~(  ColorScale.Selected = True)~"},
    {all, R"~(  csheight# = Plot.Selection.Height)~"},
    {all, R"~(  cswidth# = Plot.Selection.Width)~"},
    {all, R"~(  csratio# = (fYPgMax# - 10.0/puscale#)/csheight#)~"},
    {all, R"~(  If csratio#>1 Then csratio# = 1)~"},
    {all, R"~(  With ColorScale)~"},
    {all, R"~(    .FirstLabel = 1)~"},
    {all, R"~(    .LabelFrequency = Round(2/csratio#))~"},
    {all, R"~(    .LabelFont.Size = Round(10/csratio#))~"},
    {all, R"~(     With .LabelFormat)~"},
    {all, R"~(       .NumDigits = NCntDec%)~"},
    {all, R"~(       .Type = srfLabFixed)~"},
    {all, R"~(     End With)~"},
    {all, R"~(  End With)~"},
    {all, R"~(' Move color scale bar to right margin and size to fit)~"},
    {all, R"~( xc#= fXPgMax# - 2.0/puscale#)~"},
    {all, R"~( yc#= yoffset# + 5.9/puscale#)~"},
    {all, R"~( csheight# = csheight#*csratio#)~"},
    {all, R"~( cswidth# = cswidth#*csratio#)~"},
    {all, R"~( With Plot.Selection)~"},
    {all, R"~(   .Height = csheight#)~"},
    {all, R"~(   .Width = cswidth#)~"},
    {all, R"~(   .Left = xc#)~"},
    {all, R"~(   .Top = yc# + .Height)~"},
    {all, R"~(   .DeselectAll)~"},
    {all, R"~( End With)~"},
    {all, R"~( With Shapes.AddText(x:=xc#+cswidth#*0.3, y:=yc#+csheight#+0.1/puscale#, Text:="Model {name}"& vbCrLf & "({unit})"))~"},
    {all, R"~(   .Name = "color_scale_label")~"},
    {all, R"~(   .Font.Size = 10)~"},
    {all, R"~(   .Font.HAlign = srfTACenter)~"},
    {all, R"~(   .Font.VAlign = srfTABottom)~"},
    {all, R"~( End With)~"},
    {all, R"~( )~"},
    {all, R"~(' Turn redraw back on)~"},
    {all, R"~( Plot.ShowObjectManager = False)~"},
    {all, R"~( Plot.Windows(1).Zoom(srfZoomFitToWindow))~"},
    {all, R"~( SurferApp.ScreenUpdating = True)~"},
    {all, R"~( )~"},
    {all, R"~(' Save as Surfer file)~"},
    {all, R"~( Plot.SaveAs(CSSrfFile$))~"},
    {all, R"~( )~"},
    {all, R"~( End Sub)~"},
};

// Settings text of a title entry: an entry nothing has filled counts as blank.
std::string_view entry_text(std::string_view s) {
    // The result is a view into the caller's text, not a copy, so it must not outlive that text.
    return plt_text::is_unset(s) ? std::string_view() : str_util::trim_right(s);
}
// The single test for whether a title entry counts. quoted(), the packing of the line title and
// the job and line conditions of the drawing section share it, so a text treated as blank in the
// variable section also gets no drawing lines of its own.
bool holds_text(std::string_view s) { return !str_util::is_blank(entry_text(s)); }

// A text between double quotes: " sBrgLeft$=" + quoted(...) and the like;
// a blank text is the single blank the scripter's labels need.
std::string quoted(std::string_view s) { return holds_text(s) ? bas_quote(entry_text(s)) : std::string("\" \""); }

// One page dimension in page units: raised to the next paper size, in page
// units, up to a multiple of one half.
float page_size(float cm, float cmPerUnit) {
    // The 2 cm leave room for the 1 cm offset with which the script places the surround box from
    // the left and bottom edges, and for as much on the other side. A plot of 25 cm needs 27,
    // which is raised to 27.9; at 2.54 cm per unit that is 10.98, rounded up to 11.
    float v = cm + 2.0f;
    for (float p : PAPERCM) {
        // The sizes ascend, so the first that fits is the smallest. A plot larger than the last
        // one keeps its own size: 50 cm becomes 52, and at 2.54 cm per unit 20.47 is rounded up to
        // 20.5.
        if (p >= v) {
            v = p;
            break;
        }
    }
    v /= cmPerUnit;
    // Doubling, rounding up and halving gives the next multiple of one half. It rounds up so that
    // the page does not come out smaller than the plot needs.
    return std::ceil(2.0f * v) / 2.0f;
}

// The scale bar's cycle count: one cycle per page centimetre or so, 1 to 4.
int32_t cycle_count(sections::store& S, float fMetresPerUnit) {
    // L is the length on paper, in centimetres, of one horizontal increment, and 1 / L is the
    // number of increments that fill a centimetre. With metres, an increment of 50 and a scale of
    // 1:10000, L is 100 * 50 / 10000 = 0.5, so the result is 2. The drawing section multiplies
    // xinc# by it for both the cycle spacing and the label increment, so a cycle here spans 100 m,
    // or 1 cm on paper.
    auto& plt_limits = S.plt_limits;
    const float L = 100.0f * fMetresPerUnit * plt_limits.FHINC / plt_limits.FXSCALE;
    const float k = 1.0f / L;
    // An increment of zero (k infinite or not a number) takes the most
    // cycles, a negative one the fewest; only 1.5 <= k < 4.5 is rounded.
    if (!(k < 4.5f)) return 4;
    // This also takes the negative values of k, which must not reach the rounding below.
    if (k < 1.5f) return 1;
    // What is left lies from 1.5 up to 4.5, and lround() turns it into 2, 3 or 4; 1.5 itself goes
    // up to 2.
    return static_cast<int32_t>(std::lround(k));
}

// Lines of a multi-line string value after its « name = _» line.
void multi_line(std::string& out, const std::string* first, std::size_t n) {
    // Entries are joined with vbCrLf, and the last one gets no "_", which ends the BASIC
    // statement. For "A" and "B" the lines are "A" & vbCrLf & _ and then "B". The count must be at
    // least 1: after a "name = _" line with nothing behind it, BASIC would take the next statement
    // as part of the value. The callers see to that, each in its own way.
    for (std::size_t i = 0; i < n; ++i) {
        out += "   " + quoted(first[i]);
        if (i + 1 < n) out += " & vbCrLf & _";
        out += kEol;
    }
}

// The search goes on behind the inserted text, so a replacement that itself contains the
// placeholder is not expanded again and the loop comes to an end. The placeholder must not be
// empty, because an empty one would be found at every position.
std::string replace_all(std::string s, std::string_view what, std::string_view with) {
    for (std::size_t p = 0; (p = s.find(what, p)) != std::string::npos; p += with.size()) s.replace(p, what.size(), with);
    return s;
}

}  // namespace

// Trailing blanks are cut before quoting. srf_bas8_text() removes the first and last characters of
// such a result to place the text inside a longer literal, so the quotes must stay exactly one
// character at either end.
std::string bas_quote(std::string_view sText) { return namelist::quote(str_util::trim_right(sText), '"'); }

// Builds the whole script in memory and returns it: the variable section from the settings, then
// the lines of kDrawing whose condition holds, with their placeholders filled in. It is not a pure
// function of the store: it packs the line title's entries to the front, writes FXSECTION and
// calls get_plot_size(), so the store may differ after the call.
std::string srf_bas8_text(sections::store& S, std::string_view sStem, int32_t NSDec) {
    auto& plt_limits = S.plt_limits;
    using namespace plt_text;
    auto& plt_text = S.plt_text;
    // A stored unit of 2 picks the second entry of the unit tables; another value, an unset one
    // included, falls back to the first, so the index stays within the first two entries. The
    // length unit on the next line is treated alike.
    const std::size_t iPu = S.surfer_cfg.IPAGEUNIT == 2 ? 1 : 0;
    const std::size_t iLu = plt_limits.ILENGTHUNIT == 2 ? 1 : 0;
    const std::string sPu(surfer_cfg::SPAGEUNIT[iPu]);
    const float fPu = surfer_cfg::FPAGEUNIT[iPu];
    const std::string sLu(common_tables::SLENGTHUNIT[iLu]);
    const float fLu = common_tables::FLENGTHUNIT[iLu];

    sections::get_plot_size(S);
    // Width and height are raised to a paper size separately, so the two need not belong to the
    // same sheet.
    const float xpage = page_size(plt_limits.FXPLOT, fPu), ypage = page_size(plt_limits.FYPLOT, fPu);
    // The plot's own sides decide, not the rounded page sides, and a square plot counts as
    // landscape.
    const bool landscape = plt_limits.FXPLOT >= plt_limits.FYPLOT;

    // The line title's non-blank entries move to the front.
    std::size_t nTitle = 0;
    // The packing works in place because nTitle does not run ahead of i, so an entry is read
    // before its slot can be overwritten. "A", blank, "B" becomes "A", "B", "B", and the loop that
    // follows blanks the last one.
    for (std::size_t i = 0; i < plt_text.SLNTITLE.size(); ++i)
        if (holds_text(plt_text.SLNTITLE[i])) plt_text.SLNTITLE[nTitle++] = plt_text.SLNTITLE[i];
    // Without this the entries that moved forward would remain a second time at their old places.
    for (std::size_t i = nTitle; i < plt_text.SLNTITLE.size(); ++i) plt_text.SLNTITLE[i] = " ";

    const std::string sDate = clock_util::ddmmyyyy(clock_util::now());
    // A decimals count the one-digit field cannot hold is brought into 0..9.
    const int32_t NCntDec = std::clamp(S.cnt_data.ICLRDEC, 0, 9);
    NSDec = std::clamp(NSDec, 0, 9);

    std::string out;
    // Appends one line and its line end. multi_line() writes to the same string directly, so calls
    // to the two can be mixed as long as their order is the order wanted in the script.
    auto put = [&out](std::string_view s) {
        out += s;
        out += kEol;
    };
    auto f122 = [](float v) { return fmt("(F12.2)", {v}); };
    // Turns a scale denominator into length units per page unit: dividing by the metres in a
    // length unit and multiplying by the centimetres in a page unit, with 100 between metres and
    // centimetres. At 1:10000 with metres and centimetres the result is 100 m on a centimetre;
    // with feet (0.3048) and inches (2.54) it is 833.33 ft on an inch. The script divides by it to
    // get from section lengths to page lengths, and sets it as the map's units per page unit.
    auto scale = [&](float denominator) { return denominator / fLu * fPu / 100.0f; };

    put(kSep);
    put("' Surfer v8 script file for contouring and posting inversion model section.");
    put("' Created by Pantero v" + std::string(str_util::trim_right(prg::current().sVersn)) + " on " + sDate);
    put(kSep);
    put(" ");
    put(" Sub Main");
    put(kSep);
    put("' Declare object and string variables used in script");
    put(" Dim SurferApp, Plot, Shapes As Object");
    put(" Dim MapFrame, StnMapFrame, PostMapFrame As Object");
    put(kSep);
    put(" ");
    put("' Initialize script variables");
    put(" pageunits$=" + bas_quote(sPu));
    // Must come before the margins and reference points, which divide by puscale# to turn
    // centimetres into page units. The drawing section does the same with its own fixed distances
    // and line widths, so the plot keeps its size on paper whichever page unit is chosen.
    put(" puscale#=" + fmt("(F0.3)", {fPu}) + " ' (cm/pu)");
    put(landscape ? " PageOrientation%=srfLandscape" : " PageOrientation%=srfPortrait");
    put(" xpagemax#=" + fmt("(F0.2)", {xpage}) + " ' (" + sPu + ")");
    put(" ypagemax#=" + fmt("(F0.2)", {ypage}) + " ' (" + sPu + ")");
    // The data files lie beside the script, wherever the folder is copied to.
    put(" sFileStem$= MacroDir & " + bas_quote("\\" + std::string(str_util::trim_right(sStem))));
    // The script uses this text twice, in the title of the right axis and behind the numbers of
    // the scale bar.
    put(" LengthUnits$= " + bas_quote(sLu));
    // The limits are in length units, not page units. Besides the axes they set dx#, from which
    // the box and the page positions follow, and the extent of the station map, so a change here
    // moves the whole layout.
    put(" xmin#=  " + f122(plt_limits.FHLEFT));
    put(" xmax#=  " + f122(plt_limits.FHRIGHT));
    put(" xinc#=  " + f122(plt_limits.FHINC));
    put(" xscale#=" + f122(scale(plt_limits.FXSCALE)) + " ' (" + sLu + "/" + sPu + ")");
    put(" ymin#=  " + f122(plt_limits.FELVMIN));
    put(" ymax#=  " + f122(plt_limits.FELVMAX));
    put(" yinc#=  " + f122(plt_limits.FELVINC));
    put(" yscale#=" + f122(scale(plt_limits.FYSCALE)) + " ' (" + sLu + "/" + sPu + ")");
    // The decimals for the contour labels and the colour scale come from NCntDec%, and those for
    // the station labels from NSDec%.
    put(" NCntDec%=" + fmt("(I1)", {NCntDec}));
    put(" NSDec%=" + fmt("(I1)", {NSDec}));
    put(" sBrgLeft$=" + quoted(plt_text.SBRGLEFT));
    put(" sBrgRight$=" + quoted(plt_text.SBRGRIGHT));
    put(" sLnTitle$ = _");
    // With no title entry the count is still 1: the loop above has put a blank into the first
    // slot, so a single blank literal is written and the " sLnTitle$ = _" line gets its
    // continuation.
    multi_line(out, plt_text.SLNTITLE.data(), std::max<std::size_t>(nTitle, 1));
    put(" sJobName$ = " + quoted(plt_text.SJOBNAME));
    // The word "Line" is added only to a name that holds text; a blank name stays a blank instead
    // of becoming a bare "Line".
    put(" sLineName$ = " + (holds_text(plt_text.SLINENAME) ? bas_quote("Line " + std::string(entry_text(plt_text.SLINENAME)))
                                                   : std::string("\" \"")));
    // The stored count is held between 0 and the size of the array, because multi_line() trusts it
    // and would otherwise read past the last entry.
    const auto nGloss = static_cast<std::size_t>(std::clamp<int32_t>(plt_text.NTBGLOSS, 0, static_cast<int32_t>(plt_text.STBGLOSS.size())));
    // An empty gloss is written on one line, since the continued form needs at least one entry
    // behind it. A blank entry within the count is still written, as a blank line of the gloss.
    if (nGloss == 0) {
        put(" sTbGloss$ = \" \"");
    } else {
        put(" sTbGloss$ = _");
        multi_line(out, plt_text.STBGLOSS.data(), nGloss);
    }
    // The subscripts are written from 1, as the drawing section reads them: 1 to 5 for the labels
    // and 1 to 7 for the texts. The bounds in the two dim lines are fixed text, while the loops
    // follow the C++ arrays, so lengthening an array past its bound needs the dim line changed
    // too.
    put(" dim sTbLabel$(6)");
    for (std::size_t i = 0; i < plt_text.STBLABEL.size(); ++i)
        put(" sTbLabel$(" + fmt("(I0)", {i + 1}) + ")=" + quoted(plt_text.STBLABEL[i]));
    put(" dim sTbText$(8)");
    for (std::size_t i = 0; i < plt_text.STBTEXT.size(); ++i)
        put(" sTbText$(" + fmt("(I0)", {i + 1}) + ")=" + quoted(plt_text.STBTEXT[i]));
    put(" sTbTitle$ = _");
    multi_line(out, plt_text.STBTITLE.data(), plt_text.STBTITLE.size());
    put(" ");
    put("' Plot margins (" + sPu + ")");
    // The stored margins are in centimetres, and the division is left to the script: 2.5 on a page
    // in inches is written as 2.50/puscale# and comes out as 0.98. The unit in the heading above
    // is that of the result.
    put(" xlmargin#=" + fmt("(F0.2)", {plt_limits.FXMARGINL}) + "/puscale#");
    put(" xumargin#=" + fmt("(F0.2)", {plt_limits.FXMARGINR}) + "/puscale#");
    put(" ylmargin#=" + fmt("(F0.2)", {plt_limits.FYMARGINB}) + "/puscale#");
    put(" yumargin#=" + fmt("(F0.2)", {plt_limits.FYMARGINT}) + "/puscale#");
    put(" ");
    put("'Plot reference points (" + sPu + ")");
    // The assignments build on one another, so their order is fixed: offset, extent, then the
    // edges, the middle and the outer limit. With a page in centimetres, margins of 3 and 2, a
    // section of 1000 m and an xscale# of 100, dx# is 10, xdcmin# is 1 + 3 = 4, xdcmax# is 14,
    // xdcmid# is 9 and fXPgMax# is 16. The fXPgMax# and fYPgMax# values are the right and top of
    // the surround box, not of the sheet, and the title block is measured from them.
    for (std::string_view s : {" xoffset#=1.0/puscale#", " dx#=(xmax#-xmin#)/xscale#", " xdcmin#=xoffset# + xlmargin#",
                               " xdcmax#=xdcmin# + dx#", " xdcmid#=(xdcmin# + xdcmax#)/2", " fXPgMax#=xdcmax# + xumargin#",
                               " yoffset#=1.0/puscale#", " dy#=(ymax#-ymin#)/yscale#", " ydcmin#=yoffset# + ylmargin#",
                               " ydcmax#=ydcmin# + dy#", " ydcmid#=(ydcmin# + ydcmax#)/2", " fYPgMax#=ydcmax# + yumargin#",
                               " ", "' Make file names"})
        put(s);
    // The names share one stem and differ in the extension, so the data files must be written
    // under the stem passed to this function. The .srf name is where the script saves its plot;
    // the others are files it loads. The .txt name is set even when there are no stations, in
    // which case no drawing line uses it.
    for (std::string_view s : {R"( CSTxtFile$ = TRIM$(sFileStem$)+".txt")", R"( CSCsvFile$ = TRIM$(sFileStem$)+".csv")",
                               R"( CSBlnFile$ = TRIM$(sFileStem$)+".bln")", R"( CSLvlFile$ = TRIM$(sFileStem$)+".lvl")",
                               R"( CSSrfFile$ = TRIM$(sFileStem$)+".srf")", R"( CSGrdFile$ = TRIM$(sFileStem$)+".grd")",
                               " "})
        put(s);

    // The drawing section. The section plot width is recomputed for the
    // scale-bar decision and kept.
    plt_limits.FXSECTION = 100.0f * fLu * (plt_limits.FHRIGHT - plt_limits.FHLEFT) / plt_limits.FXSCALE;
    // The width is in centimetres on paper: 500 m at 1:10000 is 5, which gets no bar, while 1000 m
    // is 10 and does. The negated comparison lets a width that is not a number count as wide
    // enough.
    const bool bScaleBar = !(plt_limits.FXSECTION < 7.0f);
    // Without posts the station map is not created, so the later line that selects StnMapFrame
    // carries the same condition; it would otherwise refer to an object that was not set.
    const bool bStations = srf_station_posts(S) > 0;
    // Worked out whether or not the bar is drawn, as {c} stands only in lines of the scale bar.
    const std::string sCycles = fmt("(I0)", {cycle_count(S, fLu)});
    // Quoted first and stripped of the outer quotes in the loop: the template already has quotes
    // around "Model {name}" and "({unit})", but the text inside them should still have passed
    // through bas_quote().
    const std::string sName = bas_quote(S.cnt_data.SCNTVAR);
    const std::string sUnit = bas_quote(S.cnt_data.SCNTUNIT);
    // The gloss, 9.5 cm left of the page's right edge at 10 points, keeps
    // clear of the colour scale 2 cm left of it: a wider one starts further
    // left, as far as the right axis's labels and title allow, and is
    // smaller where even that is too narrow (letters of Surfer's face at
    // a little over half a point wide for a point of size).
    const plt_text::gloss_fit gloss = plt_text::fit_gloss(plt_text, 0.55f * 10.0f * 0.03528f, 9.5f, 10.5f, 2.2f);
    // The number is formatted to a fixed width and then trimmed, so that it sits in the BASIC
    // expression without padding. It is a distance in centimetres that the template divides by
    // puscale#, like the other distances there.
    const std::string sGlossX(str_util::trim(str_util::str_write_r4(gloss.from_right, "(F14.2)")));
    // The fitted factor is applied to the 10 point size and rounded down, so that rounding does
    // not make the text wider than the fit allows: 0.87 gives 8. Below 6 points it is not reduced
    // further, so 0.5 gives 6 and not 5.
    const std::string sGlossSize = fmt("(I0)", {std::max<int64_t>(6, static_cast<int64_t>(std::floor(10.0f * gloss.size)))});
    // In the switch, continue leaves out the line by going on to the next entry of the table,
    // while break only leaves the switch, so the line is filled in and written. A new kind of
    // condition needs its own case here, because a value without one would fall through the switch
    // and be written unconditionally.
    for (const template_line& l : kDrawing) {
        switch (l.w) {
        case when::job: if (!holds_text(plt_text.SJOBNAME)) continue; break;
        case when::line: if (!holds_text(plt_text.SLINENAME)) continue; break;
        // The res and ip conditions are exact opposites, so one of the two heading lines is
        // written and the comment block is not left without its text.
        case when::res: if (!S.cnt_data.BCNTRES) continue; break;
        case when::ip: if (S.cnt_data.BCNTRES) continue; break;
        case when::scalebar: if (!bScaleBar) continue; break;
        case when::stations: if (!bStations) continue; break;
        case when::all: break;
        }
        // The table is constant, so the placeholders are filled in a copy. Most lines hold none
        // and pass through the five replacements unchanged.
        std::string s(l.text);
        s = replace_all(std::move(s), "{c}", sCycles);
        // Cuts the opening and closing quote that bas_quote() put on; a blank name leaves an empty
        // text, not a pair of quotes inside the literal.
        s = replace_all(std::move(s), "{name}", std::string_view(sName).substr(1, sName.size() - 2));
        s = replace_all(std::move(s), "{unit}", std::string_view(sUnit).substr(1, sUnit.size() - 2));
        s = replace_all(std::move(s), "{gx}", sGlossX);
        s = replace_all(std::move(s), "{gs}", sGlossSize);
        put(s);
    }
    return out;
}

// Writes the script as the stem plus ".bas" in the given folder. The status is whatever put_file()
// returns; the initial 0 is replaced by it. The data files are not written or looked for here, and
// the script finds them by the stem and its own folder when it is run.
void srf_write_bas8(sections::store& S, std::string_view sFolder, std::string_view sStem, int32_t NSDec, int32_t& status) {
    status = 0;
    const std::string sName = std::string(str_util::trim_right(sStem)) + ".bas";
    // The export is logged before the text is built, so the entry is there even if the write that
    // follows fails.
    sections::export_log(S, " Writing SURFER v8 script file ", path_of(sFolder, sName), {}, sections::export_path::name);
    // The text is made first so that a folder that cannot be written leaves no file.
    const std::string sText = srf_bas8_text(S, sStem, NSDec);
    // The file name and the sFileStem$ in the script come from the same sStem with trailing blanks
    // cut in both places, which keeps the script and the names of its data files in step.
    status = put_file(S, path_of(sFolder, sName), sText);
}

}  // namespace srf_plot
