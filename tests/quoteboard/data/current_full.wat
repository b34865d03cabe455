Window=10;20;500;380;FALSE;TRUE
TrailingRows=3
LockedColumns=1
MovementOnReturnKey=1
ShowRowNumbers=TRUE
ShowStatusBar=TRUE
ShowToolBar=FALSE
ShowEllipsis=TRUE
ShowGridLines=FALSE
UseGridPrecision=TRUE
UseDefaultAlignment=FALSE
Sort=2;TRUE;TRUE;90
Columns=RowNumbers:300;Symbol:1000;Last:800;Bid:1000;Change:1000;Alerts:500;Notes:900;My Calc:1200;
Symbols=IBM:1,5,;XYZ:6,;QQQQ:4,;MSFT:2,;
Annotations=3:#Tech stocks;
Formulas=1,7:=IBM[Last]*2;2,7:=(1[Last]+MSFT[Bid])/2;5,7:=3[Last];
Alerts=IBM:Last,>=,120.500000,TRUE,TRUE,1,FALSE,,FALSE,FALSE,;IBM:Bid,<,100.000000,FALSE,FALSE,2,TRUE,/home/me/ding.wav,TRUE,FALSE,me@example.com;MSFT:Latest Headline,=,1.000000,TRUE,TRUE,0,FALSE,,FALSE,FALSE,;
Notes=2:call broker::before noon;5:check;
Formatting=0,0:16777215,0,16777215,32768,16777215,255,16711680,16777215,Arial,FALSE,FALSE,10,Left,4,TRUE,;0,3:,,,,,,,,Courier New,TRUE,,12,Right,2,FALSE,;2,3:,,,,,,,,,,TRUE,,,,,;3,1:255,,,,,,,,,,,,Center,,,;
