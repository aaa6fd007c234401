// The HTML grammar. A document is a flat sequence of items and every tag is
// an item of its own: nesting is never checked, only the shape of each tag
// (which attributes it takes, whether they carry a value). The actions call
// the builder operations of CHtmlParser at fixed points of each tag.
//
// A start tag is its token, its attribute list and TAG_CLOSE; the start
// action runs after the token, the completion action at TAG_CLOSE, and each
// accepted attribute is handed on as soon as it is complete. Errors are
// recovered in two places: inside an attribute list (an attribute the tag
// does not take is skipped with its "=" and value) and at the document level
// (everything up to the next TAG_CLOSE is discarded).

%require "3.2"
%define api.pure full
%define api.push-pull push
%define api.prefix {html}
%define api.token.prefix {TOK_}
%define api.value.type {int}
%parse-param {CHtmlParser* pParser}

%code requires {
class CHtmlParser;
}

%code {
#include "platform/core/Exceptions.h"
#include "html/HtmlLexer.h"
#include "html/HtmlParser.h"
#include "html/HtmlTokens.h"

// Both stacks hold 500 entries and never grow. The grammar is flat, so no
// document comes near that; a full stack would stop the parse.
#define YYINITDEPTH 500
#define YYMAXDEPTH 500

// Syntax errors are counted by the parser itself and never shown.
static void htmlerror(CHtmlParser*, const char*) {}

#define VALUED(code) pParser->AddAttribute(static_cast<WORD>(code), pParser->TakeValue())
#define FLAG(code) pParser->AddAttribute(static_cast<WORD>(code), CValueText())
}

/* The codes of HtmlTokens.h; the end of this file checks that they agree. */
%token TEXT_RUN 257
%token CHARACTER 258
%token UNKNOWN_START_TAG 259
%token UNKNOWN_END_TAG 260
%token BROKEN_END_TAG 261
%token TAG_A 262
%token TAG_A_END 263
%token TAG_ABBREV 264
%token TAG_ABBREV_END 265
%token TAG_ACRONYM 266
%token TAG_ACRONYM_END 267
%token TAG_ADDRESS 268
%token TAG_ADDRESS_END 269
%token TAG_AREA 270
%token TAG_AU 271
%token TAG_AU_END 272
%token TAG_B 273
%token TAG_B_END 274
%token TAG_BASE 275
%token TAG_BASEFONT 276
%token TAG_BASEFONT_END 277
%token TAG_BIG 278
%token TAG_BIG_END 279
%token TAG_BODY 280
%token TAG_BODY_END 281
%token TAG_BLOCKQUOTE 282
%token TAG_BLOCKQUOTE_END 283
%token TAG_BR 284
%token TAG_CAPTION 285
%token TAG_CAPTION_END 286
%token TAG_DIV 287
%token TAG_DIV_END 288
%token TAG_FONT 289
%token TAG_FONT_END 290
%token TAG_CENTER 293
%token TAG_CENTER_END 294
%token TAG_CITE 295
%token TAG_CITE_END 296
%token TAG_CODE 297
%token TAG_CODE_END 298
%token TAG_DFN 299
%token TAG_DFN_END 300
%token TAG_DD 303
%token TAG_DL 304
%token TAG_DL_END 305
%token TAG_DT 306
%token TAG_EM 307
%token TAG_EM_END 308
%token TAG_FIG 309
%token TAG_FIG_END 310
%token TAG_FORM 311
%token TAG_FORM_END 312
%token TAG_H1 313
%token TAG_H_END 314
%token TAG_H2 315
%token TAG_H3 316
%token TAG_H4 317
%token TAG_H5 318
%token TAG_H6 319
%token TAG_HEAD 320
%token TAG_HEAD_END 321
%token TAG_HR 322
%token TAG_HTML 323
%token TAG_HTML_END 324
%token TAG_I 325
%token TAG_I_END 326
%token TAG_IMG 327
%token TAG_INPUT 328
%token TAG_INS 329
%token TAG_INS_END 330
%token TAG_DEL 331
%token TAG_DEL_END 332
%token TAG_ISINDEX 333
%token TAG_KBD 334
%token TAG_KBD_END 335
%token TAG_LH 336
%token TAG_LH_END 337
%token TAG_LI 338
%token TAG_LINK 339
%token TAG_MAP 340
%token TAG_MAP_END 341
%token TAG_MATH 342
%token TAG_MATH_END 343
%token TAG_NOBR 346
%token TAG_NOBR_END 347
%token TAG_OPTION 348
%token TAG_OL 349
%token TAG_OL_END 350
%token TAG_P 351
%token TAG_P_END 352
%token TAG_Q 353
%token TAG_Q_END 354
%token TAG_PERSON 355
%token TAG_PERSON_END 356
%token TAG_PRE 357
%token TAG_PRE_END 358
%token TAG_S 360
%token TAG_S_END 361
%token TAG_SAMP 362
%token TAG_SAMP_END 363
%token TAG_SELECT 364
%token TAG_SELECT_END 365
%token TAG_SMALL 366
%token TAG_SMALL_END 367
%token TAG_STRONG 370
%token TAG_STRONG_END 371
%token TAG_SUB 372
%token TAG_SUB_END 373
%token TAG_SUP 374
%token TAG_SUP_END 375
%token TAG_TABLE 376
%token TAG_TABLE_END 377
%token TAG_TD 378
%token TAG_TEXTAREA 379
%token TAG_TEXTAREA_END 380
%token TAG_TH 381
%token TAG_TITLE 383
%token TAG_TITLE_END 384
%token TAG_TR 385
%token TAG_TR_END 386
%token TAG_TT 387
%token TAG_TT_END 388
%token TAG_U 389
%token TAG_U_END 390
%token TAG_UL 391
%token TAG_UL_END 392
%token TAG_VAR 393
%token TAG_VAR_END 394
%token NBSP 395
%token TAG_CLOSE 396
%token EQUALS 397
%token UNKNOWN_ATTRIBUTE 398
%token VAL_ABSBOTTOM 399
%token VAL_ABSMIDDLE 400
%token ATTR_ACTION 401
%token ATTR_ALIGN 402
%token ATTR_ALT 403
%token ATTR_BACKGROUND 404
%token ATTR_BORDER 405
%token ATTR_BORDER_COLOR 406
%token ATTR_BORDER_COLOR_LIGHT 407
%token ATTR_BORDER_COLOR_DARK 408
%token ATTR_CELLPADDING 409
%token ATTR_CELLSPACING 410
%token ATTR_CLEAR 411
%token ATTR_COLOR 412
%token ATTR_COLS 413
%token ATTR_COLSPAN 414
%token ATTR_COLSPEC 415
%token ATTR_COMPACT 416
%token ATTR_COORDS 417
%token ATTR_CHECKED 418
%token ATTR_DP 419
%token ATTR_ENCTYPE 420
%token ATTR_HEIGHT 421
%token ATTR_HREF 422
%token ATTR_HSPACE 423
%token ATTR_ID 424
%token ATTR_ISMAP 425
%token ATTR_LANG 426
%token ATTR_MAXLENGTH 427
%token ATTR_METHODS 428
%token ATTR_METHOD 429
%token ATTR_MULTIPLE 430
%token ATTR_N 431
%token ATTR_NAME 432
%token ATTR_NOFLOW 433
%token ATTR_NOHREF 434
%token ATTR_NOSHADE 435
%token ATTR_NOWRAP 436
%token ATTR_PLAIN 437
%token ATTR_PROMPT 438
%token ATTR_REF 439
%token ATTR_REL 440
%token ATTR_REV 441
%token ATTR_ROWS 442
%token ATTR_ROWSPAN 443
%token ATTR_SELECTED 444
%token ATTR_SHAPE 445
%token ATTR_SIZE 446
%token ATTR_SRC 447
%token VAL_TEXTTOP 448
%token ATTR_TYPE 450
%token ATTR_UNITS 451
%token ATTR_URN 452
%token ATTR_USEMAP 453
%token ATTR_VALIGN 454
%token ATTR_VALUE 455
%token ATTR_VSPACE 456
%token ATTR_WIDTH 457
%token ATTR_WRAP 458
%token ATTR_GOPHER_TYPE 459
%token EMPTY_VALUE 461
%token VALUE_WORD 462
%token NUMBER 463
%token PERCENT 464
%token QUOTED 465
%token EMPTY_QUOTED 466
%token VAL_BASELINE 467
%token VAL_BOTTOM 468
%token ATTR_BGCOLOR 469
%token VAL_CHECKBOX 470
%token VAL_TEXT 471
%token VAL_GET 472
%token VAL_HIDDEN 473
%token VAL_IMAGE 474
%token VAL_LEFT 475
%token VAL_MIDDLE 476
%token VAL_CENTER 477
%token VAL_HORIZ 478
%token ATTR_LINK 479
%token VAL_PASSWORD 480
%token VAL_POST 481
%token VAL_RADIO 482
%token VAL_RESET 483
%token VAL_RIGHT 484
%token VAL_SUBMIT 485
%token ATTR_TEXT 486
%token VAL_TOP 488
%token VAL_JUSTIFY 489
%token VAL_VERT 490
%token ATTR_VLINK 491
%token TEXTAREA_NEWLINE 492

%start document

%%

document
  : items                       { pParser->FlushText(); }
  ;

/* Characters are most of a document's tokens, so each costs one reduction. */
items
  : CHARACTER                   { pParser->AddChar(pParser->GetCharValue()); }
  | item
  | items CHARACTER             { pParser->AddChar(pParser->GetCharValue()); }
  | items item
  ;

item
  : TEXT_RUN                    { pParser->AddTextRun(pParser->TakeValue()); }
  | TEXTAREA_NEWLINE            { pParser->AddTextAreaNewline(); }
  | UNKNOWN_START_TAG           { pParser->BeginElement(UNKNOWN_START_TAG); }
  | UNKNOWN_END_TAG             { pParser->BeginElement(UNKNOWN_END_TAG); }
  | BROKEN_END_TAG              { pParser->BeginElement(BROKEN_END_TAG); }
  | NBSP                        { pParser->BeginElement(NBSP); pParser->OnNbsp(); }
  | start_tag
  | title
  | end_tag
  | error TAG_CLOSE             { pParser->BeginElement(0); }
  ;

/* The title takes nothing but characters up to its end tag; anything else
   abandons it through the document-level recovery. */
title
  : title_start title_chars TAG_TITLE_END   { pParser->OnTitleEnd(); }
  ;

title_start
  : TAG_TITLE                   { pParser->OnTitleStart(); }
    none_attrs TAG_CLOSE
  ;

title_chars
  : %empty
  | title_chars CHARACTER       { pParser->AddTitleChar(pParser->GetCharValue()); }
  ;

start_tag
  : TAG_HTML TAG_CLOSE
  | TAG_HTML html_attrs TAG_CLOSE
                                { pParser->BeginElement(TAG_HTML); pParser->OnBreak(); }
  | TAG_HEAD none_attrs TAG_CLOSE
  | TAG_BODY                    { pParser->BeginElement(TAG_BODY); }
    body_attrs TAG_CLOSE        { pParser->OnBody(); }
  | TAG_BASE                    { pParser->BeginElement(TAG_BASE); }
    base_attrs TAG_CLOSE        { pParser->OnBase(); }
  | TAG_AREA                    { pParser->BeginElement(TAG_AREA); }
    area_attrs TAG_CLOSE        { pParser->OnArea(); }
  | TAG_ISINDEX                 { pParser->BeginElement(TAG_ISINDEX); }
    isindex_attrs TAG_CLOSE     { pParser->OnIsIndex(); }
  | TAG_LINK                    { pParser->BeginElement(TAG_LINK); }
    link_attrs TAG_CLOSE
  | heading                     { pParser->BeginElement($1); pParser->PushStyle($1); }
    align_id_attrs TAG_CLOSE    { pParser->OnHeading($1); }
  | TAG_P                       { pParser->BeginElement(TAG_P); }
    align_id_attrs TAG_CLOSE    { pParser->OnParagraph(); }
  | TAG_DIV                     { pParser->BeginElement(TAG_DIV); }
    align_attrs TAG_CLOSE       { pParser->OnDiv(); }
  | TAG_CENTER                  { pParser->BeginElement(TAG_DIV); }
    none_attrs TAG_CLOSE        { pParser->OnCenter(); }
  | TAG_NOBR                    { pParser->BeginElement(TAG_NOBR); }
    none_attrs TAG_CLOSE        { pParser->OnNobr(); }
  | TAG_PRE                     { pParser->BeginElement(TAG_PRE);
                                  pParser->PushStyle(TAG_PRE);
                                  pParser->SetBlankCollapsing(FALSE); }
    none_attrs TAG_CLOSE        { pParser->OnPre(); }
  | TAG_A                       { pParser->BeginElement(TAG_A); }
    anchor_attrs TAG_CLOSE      { pParser->OnAnchor(); }
  | TAG_DL                      { pParser->BeginElement(TAG_DL); }
    list_attrs TAG_CLOSE        { pParser->OnDefList(); }
  | TAG_DT                      { pParser->BeginElement(TAG_DT); }
    none_attrs TAG_CLOSE        { pParser->OnDt(); }
  | TAG_DD                      { pParser->BeginElement(TAG_DD); }
    none_attrs TAG_CLOSE        { pParser->OnDd(); }
  | TAG_OL                      { pParser->BeginElement(TAG_OL); }
    list_attrs TAG_CLOSE        { pParser->OnOrderedList(); }
  | TAG_UL                      { pParser->BeginElement(TAG_UL); }
    ul_attrs TAG_CLOSE          { pParser->OnUnorderedList(); }
  | TAG_LI                      { pParser->BeginElement(TAG_LI); }
    none_attrs TAG_CLOSE        { pParser->OnListItem(); }
  | style                       { pParser->BeginElement($1); pParser->PushStyle($1); }
    none_attrs TAG_CLOSE
  | phrase                      { pParser->BeginElement($1); pParser->PushStyle($1); }
    none_attrs TAG_CLOSE        { pParser->OnPhrase($1); }
  | TAG_Q                       { pParser->BeginElement(TAG_Q); }
    none_attrs TAG_CLOSE        { pParser->OnQuote(); }
  | TAG_SUB                     { pParser->BeginElement(TAG_SUB); }
    one_align_attr TAG_CLOSE    { pParser->OnSub(); }
  | TAG_SUP                     { pParser->BeginElement(TAG_SUP); }
    one_align_attr TAG_CLOSE    { pParser->OnSup(); }
  | TAG_HR                      { pParser->BeginElement(TAG_HR); }
    hr_attrs TAG_CLOSE          { pParser->OnHorizontalRule(); }
  | TAG_BR                      { pParser->BeginElement(TAG_BR); }
    br_attrs TAG_CLOSE          { pParser->OnBreak(); }
  | TAG_BLOCKQUOTE              { pParser->BeginElement(TAG_BLOCKQUOTE); }
    none_attrs TAG_CLOSE        { pParser->OnBlockquote(); }
  | TAG_ADDRESS                 { pParser->BeginElement(TAG_ADDRESS); pParser->PushStyle(TAG_ADDRESS); }
    none_attrs TAG_CLOSE        { pParser->OnAddress(); }
  | TAG_IMG                     { pParser->BeginElement(TAG_IMG); }
    img_attrs TAG_CLOSE         { pParser->OnImage(); }
  | TAG_FIG                     { pParser->BeginElement(TAG_FIG); }
    fig_attrs TAG_CLOSE         { pParser->OnFig(); }
  | TAG_FORM                    { pParser->BeginElement(TAG_FORM); }
    form_attrs TAG_CLOSE        { pParser->OnForm(); }
  | TAG_INPUT                   { pParser->BeginElement(TAG_INPUT); }
    input_attrs TAG_CLOSE       { pParser->OnInput(); }
  | TAG_TEXTAREA                { pParser->BeginElement(TAG_TEXTAREA); }
    textarea_attrs TAG_CLOSE    { pParser->OnTextArea(); }
  | TAG_SELECT                  { pParser->BeginElement(TAG_SELECT); }
    select_attrs TAG_CLOSE      { pParser->OnSelect(); }
  | TAG_OPTION                  { pParser->BeginElement(TAG_OPTION); }
    option_attrs TAG_CLOSE      { pParser->OnOption(); }
  | TAG_TABLE                   { pParser->BeginElement(TAG_TABLE); }
    table_attrs TAG_CLOSE       { pParser->OnTable(); }
  | TAG_CAPTION                 { pParser->BeginElement(TAG_CAPTION); }
    align_id_attrs TAG_CLOSE    { pParser->OnCaption(); }
  | TAG_TR                      { pParser->BeginElement(TAG_TR); }
    tr_attrs TAG_CLOSE          { pParser->OnTableRow(); }
  | cell                        { pParser->BeginElement($1); }
    cell_attrs TAG_CLOSE        { pParser->OnTableCell($1); }
  | TAG_MAP                     { pParser->BeginElement(TAG_MAP); }
    one_name_attr TAG_CLOSE     { pParser->OnMap(); }
  | TAG_MATH                    { pParser->BeginElement(TAG_MATH); }
    none_attrs TAG_CLOSE        { pParser->OnMath(); }
  | TAG_FONT                    { pParser->BeginElement(TAG_FONT); }
    font_attrs TAG_CLOSE        { pParser->OnFont(); }
  | TAG_BASEFONT                { pParser->BeginElement(TAG_BASEFONT); }
    font_attrs TAG_CLOSE        { pParser->OnBaseFont(); }
  ;

heading: TAG_H1 | TAG_H2 | TAG_H3 | TAG_H4 | TAG_H5 | TAG_H6 ;

style
  : TAG_B | TAG_I | TAG_U | TAG_TT | TAG_S | TAG_EM | TAG_STRONG | TAG_BIG | TAG_SMALL | TAG_LH
  ;

phrase
  : TAG_CODE | TAG_KBD | TAG_VAR | TAG_SAMP | TAG_DFN | TAG_CITE | TAG_DEL | TAG_INS | TAG_PERSON
  | TAG_ABBREV | TAG_ACRONYM | TAG_AU
  ;

cell: TAG_TD | TAG_TH ;

end_tag
  : TAG_A_END                   { pParser->OnAnchorEnd(); }
  | TAG_BODY_END                { pParser->BeginElement(TAG_BODY); pParser->OnBreak(); }
  | TAG_H_END                   { pParser->EndBlock(TAG_H_END); }
  | TAG_P_END                   { pParser->OnParagraphEnd(); }
  | TAG_DIV_END                 { pParser->EndBlock(TAG_DIV_END); }
  | TAG_CENTER_END              { pParser->EndBlock(TAG_DIV_END); }
  | TAG_NOBR_END                { pParser->PopStyle(TAG_NOBR_END); }
  | TAG_PRE_END                 { pParser->EndBlock(TAG_PRE_END); pParser->SetBlankCollapsing(TRUE); }
  | TAG_DL_END                  { pParser->EndBlock(TAG_DL_END); }
  | TAG_OL_END                  { pParser->EndBlock(TAG_OL_END); }
  | TAG_UL_END                  { pParser->EndBlock(TAG_UL_END); }
  | style_end                   { pParser->PopStyle($1); }
  | phrase_end                  { pParser->PopStyle($1); }
  | TAG_Q_END                   { pParser->OnQuoteEnd(); }
  | TAG_SUB_END                 { pParser->EndBlock(TAG_SUB_END); }
  | TAG_SUP_END                 { pParser->EndBlock(TAG_SUP_END); }
  | TAG_BLOCKQUOTE_END          { pParser->EndBlock(TAG_BLOCKQUOTE_END); }
  | TAG_ADDRESS_END             { pParser->EndBlock(TAG_ADDRESS_END); }
  | TAG_FIG_END                 { pParser->EndBlock(TAG_FIG_END); }
  | TAG_FORM_END                { pParser->EndBlock(TAG_FORM_END); }
  | TAG_TEXTAREA_END            { pParser->OnTextAreaEnd(); }
  | TAG_SELECT_END              { pParser->OnSelectEnd(); }
  | TAG_TABLE_END               { pParser->OnTableEnd(); }
  | TAG_CAPTION_END             { pParser->OnCaptionEnd(); }
  | TAG_TR_END                  { pParser->OnTableRowEnd(); }
  | TAG_MAP_END                 { pParser->OnMapEnd(); }
  | TAG_MATH_END                { pParser->EndBlock(TAG_MATH_END); }
  | TAG_FONT_END                { pParser->PopStyle(TAG_FONT_END); }
  | TAG_BASEFONT_END            { pParser->PopStyle(TAG_BASEFONT_END); }
  | TAG_HTML_END
  | TAG_HEAD_END
  ;

style_end
  : TAG_B_END | TAG_I_END | TAG_U_END | TAG_TT_END | TAG_S_END | TAG_EM_END | TAG_STRONG_END
  | TAG_BIG_END | TAG_SMALL_END | TAG_LH_END
  ;

phrase_end
  : TAG_CODE_END | TAG_KBD_END | TAG_VAR_END | TAG_SAMP_END | TAG_DFN_END | TAG_CITE_END
  | TAG_DEL_END | TAG_INS_END | TAG_PERSON_END | TAG_ABBREV_END | TAG_ACRONYM_END | TAG_AU_END
  ;

/* Values. The parser passes on the value text the scanner set, never the
   kind of value. */
value
  : NUMBER | PERCENT | VALUE_WORD | QUOTED | EMPTY_QUOTED | EMPTY_VALUE
  | VAL_ABSBOTTOM | VAL_ABSMIDDLE | VAL_BASELINE | VAL_BOTTOM | VAL_CENTER | VAL_CHECKBOX
  | VAL_GET | VAL_HIDDEN | VAL_HORIZ | VAL_IMAGE | VAL_JUSTIFY | VAL_LEFT | VAL_MIDDLE
  | VAL_PASSWORD | VAL_POST | VAL_RADIO | VAL_RESET | VAL_RIGHT | VAL_SUBMIT | VAL_TEXT
  | VAL_TEXTTOP | VAL_TOP | VAL_VERT
  ;

/* Every attribute list takes unknown attributes, with or without a value,
   and does not hand them on. An attribute the list does not take is an
   error there, and the list skips it. */
unknown_attr
  : UNKNOWN_ATTRIBUTE
  | UNKNOWN_ATTRIBUTE EQUALS value
  ;

/* HTML with any attribute breaks the line; every attribute is unknown to it. */
html_attrs
  : html_attr
  | html_attrs html_attr
  ;
html_attr: unknown_attr | error ;

none_attrs
  : %empty
  | none_attrs none_attr
  ;
none_attr: unknown_attr | error ;

body_attrs
  : %empty
  | body_attrs body_attr
  ;
body_attr
  : body_valued EQUALS value    { VALUED($1); }
  | unknown_attr
  | error
  ;
body_valued: ATTR_BACKGROUND | ATTR_BGCOLOR | ATTR_TEXT | ATTR_LINK | ATTR_VLINK ;

/* BASE needs at least one attribute; so do A, FIG, IMG, INPUT and LINK. The
   error alternative lets such a tag without attributes complete. */
base_attrs
  : base_attr
  | base_attrs base_attr
  ;
base_attr
  : ATTR_HREF EQUALS value      { VALUED($1); }
  | unknown_attr
  | error
  ;

area_attrs
  : %empty
  | area_attrs area_attr
  ;
area_attr
  : area_valued EQUALS value    { VALUED($1); }
  | ATTR_NOHREF                 { FLAG($1); }
  | unknown_attr
  | error
  ;
area_valued: ATTR_SHAPE | ATTR_COORDS | ATTR_HREF | ATTR_ALT ;

isindex_attrs
  : %empty
  | isindex_attrs isindex_attr
  ;
isindex_attr
  : isindex_valued EQUALS value { VALUED($1); }
  | unknown_attr
  | error
  ;
isindex_valued: ATTR_HREF | ATTR_PROMPT ;

link_attrs
  : link_attr
  | link_attrs link_attr
  ;
link_attr
  : link_valued EQUALS value    { VALUED($1); }
  | unknown_attr
  | error
  ;
link_valued: ATTR_HREF | ATTR_REL | ATTR_REV | ATTR_URN | TAG_TITLE | ATTR_METHODS ;

/* Headings, P and CAPTION. */
align_id_attrs
  : %empty
  | align_id_attrs align_id_attr
  ;
align_id_attr
  : align_id_valued EQUALS value { VALUED($1); }
  | unknown_attr
  | error
  ;
align_id_valued: ATTR_ALIGN | ATTR_ID ;

align_attrs
  : %empty
  | align_attrs align_attr
  ;
align_attr
  : ATTR_ALIGN EQUALS value     { VALUED($1); }
  | unknown_attr
  | error
  ;

anchor_attrs
  : anchor_attr
  | anchor_attrs anchor_attr
  ;
anchor_attr
  : anchor_valued EQUALS value  { VALUED($1); }
  | unknown_attr
  | error
  ;
anchor_valued
  : ATTR_REF | ATTR_REL | ATTR_REV | ATTR_HREF | ATTR_NAME | TAG_TITLE | ATTR_ID | ATTR_GOPHER_TYPE
  ;

/* DL and OL. */
list_attrs
  : %empty
  | list_attrs list_attr
  ;
list_attr
  : ATTR_ID EQUALS value        { VALUED($1); }
  | ATTR_COMPACT                { FLAG($1); }
  | ATTR_COMPACT EQUALS value   { VALUED($1); }
  | unknown_attr
  | error
  ;

/* UL, DIR and MENU. */
ul_attrs
  : %empty
  | ul_attrs ul_attr
  ;
ul_attr
  : ul_valued EQUALS value      { VALUED($1); }
  | ATTR_COMPACT                { FLAG($1); }
  | ATTR_COMPACT EQUALS value   { VALUED($1); }
  | ATTR_PLAIN                  { FLAG($1); }
  | unknown_attr
  | error
  ;
ul_valued: ATTR_ID | ATTR_SRC | ATTR_WRAP ;

/* SUB and SUP take at most one attribute: a second is an error. */
one_align_attr
  : %empty
  | ATTR_ALIGN EQUALS value     { VALUED($1); }
  | unknown_attr
  | error
  ;

hr_attrs
  : %empty
  | hr_attrs hr_attr
  ;
hr_attr
  : hr_valued EQUALS value      { VALUED($1); }
  | ATTR_NOSHADE                { FLAG($1); }
  | unknown_attr
  | error
  ;
hr_valued: ATTR_WIDTH | ATTR_ALIGN | ATTR_SIZE | ATTR_SRC ;

br_attrs
  : %empty
  | br_attrs br_attr
  ;
br_attr
  : ATTR_ID EQUALS value        { VALUED($1); }
  | ATTR_CLEAR                  { FLAG($1); }
  | ATTR_CLEAR EQUALS value     { VALUED($1); }
  | unknown_attr
  | error
  ;

img_attrs
  : img_attr
  | img_attrs img_attr
  ;
img_attr
  : img_valued EQUALS value     { VALUED($1); }
  | ATTR_ISMAP                  { FLAG($1); }
  | ATTR_ISMAP EQUALS value     { VALUED($1); }
  | unknown_attr
  | error
  ;
img_valued
  : ATTR_SRC | ATTR_ID | ATTR_ALT | ATTR_ALIGN | ATTR_WIDTH | ATTR_HEIGHT | ATTR_BORDER | ATTR_VSPACE
  | ATTR_HSPACE | ATTR_USEMAP
  ;

fig_attrs
  : fig_attr
  | fig_attrs fig_attr
  ;
fig_attr
  : fig_valued EQUALS value     { VALUED($1); }
  | fig_flag                    { FLAG($1); }
  | fig_flag EQUALS value       { VALUED($1); }
  | unknown_attr
  | error
  ;
fig_valued: ATTR_SRC | ATTR_ID | ATTR_ALIGN | ATTR_WIDTH | ATTR_HEIGHT | ATTR_BORDER ;
fig_flag: ATTR_ISMAP | ATTR_NOFLOW ;

form_attrs
  : %empty
  | form_attrs form_attr
  ;
form_attr
  : form_valued EQUALS value    { VALUED($1); }
  | unknown_attr
  | error
  ;
form_valued: ATTR_ACTION | ATTR_METHOD | ATTR_ENCTYPE ;

input_attrs
  : input_attr
  | input_attrs input_attr
  ;
input_attr
  : input_valued EQUALS value   { VALUED($1); }
  | ATTR_CHECKED                { FLAG($1); }
  | ATTR_CHECKED EQUALS value   { VALUED($1); }
  | unknown_attr
  | error
  ;
input_valued
  : ATTR_TYPE | ATTR_NAME | ATTR_VALUE | ATTR_SRC | ATTR_SIZE | ATTR_MAXLENGTH | ATTR_ALIGN
  ;

textarea_attrs
  : %empty
  | textarea_attrs textarea_attr
  ;
textarea_attr
  : textarea_valued EQUALS value { VALUED($1); }
  | unknown_attr
  | error
  ;
textarea_valued: ATTR_NAME | ATTR_ROWS | ATTR_COLS | ATTR_ALIGN ;

select_attrs
  : %empty
  | select_attrs select_attr
  ;
select_attr
  : select_valued EQUALS value  { VALUED($1); }
  | ATTR_MULTIPLE               { FLAG($1); }
  | ATTR_MULTIPLE EQUALS value  { VALUED($1); }
  | unknown_attr
  | error
  ;
select_valued: ATTR_NAME | ATTR_SIZE | ATTR_HEIGHT | ATTR_WIDTH ;

/* SELECTED is a flag only: "SELECTED=1" hands SELECTED on and skips "=1". */
option_attrs
  : %empty
  | option_attrs option_attr
  ;
option_attr
  : ATTR_VALUE EQUALS value     { VALUED($1); }
  | ATTR_SELECTED               { FLAG($1); }
  | unknown_attr
  | error
  ;

table_attrs
  : %empty
  | table_attrs table_attr
  ;
table_attr
  : table_valued EQUALS value   { VALUED($1); }
  | table_flag                  { FLAG($1); }
  | table_flag EQUALS value     { VALUED($1); }
  | unknown_attr
  | error
  ;
table_valued
  : ATTR_ALIGN | ATTR_UNITS | ATTR_VALIGN | ATTR_COLSPEC | ATTR_DP | ATTR_ID | ATTR_WIDTH
  | ATTR_CELLSPACING | ATTR_CELLPADDING | ATTR_BGCOLOR | border_color
  ;
table_flag: ATTR_BORDER | ATTR_NOFLOW ;
border_color: ATTR_BORDER_COLOR | ATTR_BORDER_COLOR_LIGHT | ATTR_BORDER_COLOR_DARK ;

tr_attrs
  : %empty
  | tr_attrs tr_attr
  ;
tr_attr
  : tr_valued EQUALS value      { VALUED($1); }
  | unknown_attr
  | error
  ;
tr_valued: ATTR_ID | ATTR_ALIGN | ATTR_VALIGN | ATTR_DP | ATTR_BGCOLOR | border_color ;

/* TD and TH. */
cell_attrs
  : %empty
  | cell_attrs cell_attr
  ;
cell_attr
  : cell_valued EQUALS value    { VALUED($1); }
  | ATTR_NOWRAP                 { FLAG($1); }
  | ATTR_NOWRAP EQUALS value    { VALUED($1); }
  | unknown_attr
  | error
  ;
cell_valued
  : ATTR_ID | ATTR_ALIGN | ATTR_VALIGN | ATTR_DP | ATTR_COLSPAN | ATTR_ROWSPAN | ATTR_WIDTH | ATTR_BGCOLOR
  | border_color
  ;

/* MAP takes at most one attribute. */
one_name_attr
  : %empty
  | ATTR_NAME EQUALS value      { VALUED($1); }
  | unknown_attr
  | error
  ;

/* FONT and BASEFONT. */
font_attrs
  : %empty
  | font_attrs font_attr
  ;
font_attr
  : font_valued EQUALS value    { VALUED($1); }
  | unknown_attr
  | error
  ;
font_valued: ATTR_SIZE | ATTR_COLOR ;

%%

// The token codes are those of HtmlTokens.h.
static_assert(+TOK_TEXT_RUN == +TEXT_RUN && +TOK_CHARACTER == +CHARACTER && +TOK_UNKNOWN_START_TAG == +UNKNOWN_START_TAG);
static_assert(+TOK_UNKNOWN_END_TAG == +UNKNOWN_END_TAG && +TOK_BROKEN_END_TAG == +BROKEN_END_TAG && +TOK_TAG_A == +TAG_A);
static_assert(+TOK_TAG_A_END == +TAG_A_END && +TOK_TAG_ABBREV == +TAG_ABBREV && +TOK_TAG_ABBREV_END == +TAG_ABBREV_END);
static_assert(+TOK_TAG_ACRONYM == +TAG_ACRONYM && +TOK_TAG_ACRONYM_END == +TAG_ACRONYM_END && +TOK_TAG_ADDRESS == +TAG_ADDRESS);
static_assert(+TOK_TAG_ADDRESS_END == +TAG_ADDRESS_END && +TOK_TAG_AREA == +TAG_AREA && +TOK_TAG_AU == +TAG_AU);
static_assert(+TOK_TAG_AU_END == +TAG_AU_END && +TOK_TAG_B == +TAG_B && +TOK_TAG_B_END == +TAG_B_END);
static_assert(+TOK_TAG_BASE == +TAG_BASE && +TOK_TAG_BASEFONT == +TAG_BASEFONT && +TOK_TAG_BASEFONT_END == +TAG_BASEFONT_END);
static_assert(+TOK_TAG_BIG == +TAG_BIG && +TOK_TAG_BIG_END == +TAG_BIG_END && +TOK_TAG_BODY == +TAG_BODY);
static_assert(+TOK_TAG_BODY_END == +TAG_BODY_END && +TOK_TAG_BLOCKQUOTE == +TAG_BLOCKQUOTE && +TOK_TAG_BLOCKQUOTE_END == +TAG_BLOCKQUOTE_END);
static_assert(+TOK_TAG_BR == +TAG_BR && +TOK_TAG_CAPTION == +TAG_CAPTION && +TOK_TAG_CAPTION_END == +TAG_CAPTION_END);
static_assert(+TOK_TAG_DIV == +TAG_DIV && +TOK_TAG_DIV_END == +TAG_DIV_END && +TOK_TAG_FONT == +TAG_FONT);
static_assert(+TOK_TAG_FONT_END == +TAG_FONT_END && +TOK_TAG_CENTER == +TAG_CENTER && +TOK_TAG_CENTER_END == +TAG_CENTER_END);
static_assert(+TOK_TAG_CITE == +TAG_CITE && +TOK_TAG_CITE_END == +TAG_CITE_END && +TOK_TAG_CODE == +TAG_CODE);
static_assert(+TOK_TAG_CODE_END == +TAG_CODE_END && +TOK_TAG_DFN == +TAG_DFN && +TOK_TAG_DFN_END == +TAG_DFN_END);
static_assert(+TOK_TAG_DD == +TAG_DD && +TOK_TAG_DL == +TAG_DL && +TOK_TAG_DL_END == +TAG_DL_END);
static_assert(+TOK_TAG_DT == +TAG_DT && +TOK_TAG_EM == +TAG_EM && +TOK_TAG_EM_END == +TAG_EM_END);
static_assert(+TOK_TAG_FIG == +TAG_FIG && +TOK_TAG_FIG_END == +TAG_FIG_END && +TOK_TAG_FORM == +TAG_FORM);
static_assert(+TOK_TAG_FORM_END == +TAG_FORM_END && +TOK_TAG_H1 == +TAG_H1 && +TOK_TAG_H_END == +TAG_H_END);
static_assert(+TOK_TAG_H2 == +TAG_H2 && +TOK_TAG_H3 == +TAG_H3 && +TOK_TAG_H4 == +TAG_H4);
static_assert(+TOK_TAG_H5 == +TAG_H5 && +TOK_TAG_H6 == +TAG_H6 && +TOK_TAG_HEAD == +TAG_HEAD);
static_assert(+TOK_TAG_HEAD_END == +TAG_HEAD_END && +TOK_TAG_HR == +TAG_HR && +TOK_TAG_HTML == +TAG_HTML);
static_assert(+TOK_TAG_HTML_END == +TAG_HTML_END && +TOK_TAG_I == +TAG_I && +TOK_TAG_I_END == +TAG_I_END);
static_assert(+TOK_TAG_IMG == +TAG_IMG && +TOK_TAG_INPUT == +TAG_INPUT && +TOK_TAG_INS == +TAG_INS);
static_assert(+TOK_TAG_INS_END == +TAG_INS_END && +TOK_TAG_DEL == +TAG_DEL && +TOK_TAG_DEL_END == +TAG_DEL_END);
static_assert(+TOK_TAG_ISINDEX == +TAG_ISINDEX && +TOK_TAG_KBD == +TAG_KBD && +TOK_TAG_KBD_END == +TAG_KBD_END);
static_assert(+TOK_TAG_LH == +TAG_LH && +TOK_TAG_LH_END == +TAG_LH_END && +TOK_TAG_LI == +TAG_LI);
static_assert(+TOK_TAG_LINK == +TAG_LINK && +TOK_TAG_MAP == +TAG_MAP && +TOK_TAG_MAP_END == +TAG_MAP_END);
static_assert(+TOK_TAG_MATH == +TAG_MATH && +TOK_TAG_MATH_END == +TAG_MATH_END && +TOK_TAG_NOBR == +TAG_NOBR);
static_assert(+TOK_TAG_NOBR_END == +TAG_NOBR_END && +TOK_TAG_OPTION == +TAG_OPTION && +TOK_TAG_OL == +TAG_OL);
static_assert(+TOK_TAG_OL_END == +TAG_OL_END && +TOK_TAG_P == +TAG_P && +TOK_TAG_P_END == +TAG_P_END);
static_assert(+TOK_TAG_Q == +TAG_Q && +TOK_TAG_Q_END == +TAG_Q_END && +TOK_TAG_PERSON == +TAG_PERSON);
static_assert(+TOK_TAG_PERSON_END == +TAG_PERSON_END && +TOK_TAG_PRE == +TAG_PRE && +TOK_TAG_PRE_END == +TAG_PRE_END);
static_assert(+TOK_TAG_S == +TAG_S && +TOK_TAG_S_END == +TAG_S_END && +TOK_TAG_SAMP == +TAG_SAMP);
static_assert(+TOK_TAG_SAMP_END == +TAG_SAMP_END && +TOK_TAG_SELECT == +TAG_SELECT && +TOK_TAG_SELECT_END == +TAG_SELECT_END);
static_assert(+TOK_TAG_SMALL == +TAG_SMALL && +TOK_TAG_SMALL_END == +TAG_SMALL_END && +TOK_TAG_STRONG == +TAG_STRONG);
static_assert(+TOK_TAG_STRONG_END == +TAG_STRONG_END && +TOK_TAG_SUB == +TAG_SUB && +TOK_TAG_SUB_END == +TAG_SUB_END);
static_assert(+TOK_TAG_SUP == +TAG_SUP && +TOK_TAG_SUP_END == +TAG_SUP_END && +TOK_TAG_TABLE == +TAG_TABLE);
static_assert(+TOK_TAG_TABLE_END == +TAG_TABLE_END && +TOK_TAG_TD == +TAG_TD && +TOK_TAG_TEXTAREA == +TAG_TEXTAREA);
static_assert(+TOK_TAG_TEXTAREA_END == +TAG_TEXTAREA_END && +TOK_TAG_TH == +TAG_TH && +TOK_TAG_TITLE == +TAG_TITLE);
static_assert(+TOK_TAG_TITLE_END == +TAG_TITLE_END && +TOK_TAG_TR == +TAG_TR && +TOK_TAG_TR_END == +TAG_TR_END);
static_assert(+TOK_TAG_TT == +TAG_TT && +TOK_TAG_TT_END == +TAG_TT_END && +TOK_TAG_U == +TAG_U);
static_assert(+TOK_TAG_U_END == +TAG_U_END && +TOK_TAG_UL == +TAG_UL && +TOK_TAG_UL_END == +TAG_UL_END);
static_assert(+TOK_TAG_VAR == +TAG_VAR && +TOK_TAG_VAR_END == +TAG_VAR_END && +TOK_NBSP == +NBSP);
static_assert(+TOK_TAG_CLOSE == +TAG_CLOSE && +TOK_EQUALS == +EQUALS && +TOK_UNKNOWN_ATTRIBUTE == +UNKNOWN_ATTRIBUTE);
static_assert(+TOK_VAL_ABSBOTTOM == +VAL_ABSBOTTOM && +TOK_VAL_ABSMIDDLE == +VAL_ABSMIDDLE && +TOK_ATTR_ACTION == +ATTR_ACTION);
static_assert(+TOK_ATTR_ALIGN == +ATTR_ALIGN && +TOK_ATTR_ALT == +ATTR_ALT && +TOK_ATTR_BACKGROUND == +ATTR_BACKGROUND);
static_assert(+TOK_ATTR_BORDER == +ATTR_BORDER && +TOK_ATTR_BORDER_COLOR == +ATTR_BORDER_COLOR && +TOK_ATTR_BORDER_COLOR_LIGHT == +ATTR_BORDER_COLOR_LIGHT);
static_assert(+TOK_ATTR_BORDER_COLOR_DARK == +ATTR_BORDER_COLOR_DARK && +TOK_ATTR_CELLPADDING == +ATTR_CELLPADDING && +TOK_ATTR_CELLSPACING == +ATTR_CELLSPACING);
static_assert(+TOK_ATTR_CLEAR == +ATTR_CLEAR && +TOK_ATTR_COLOR == +ATTR_COLOR && +TOK_ATTR_COLS == +ATTR_COLS);
static_assert(+TOK_ATTR_COLSPAN == +ATTR_COLSPAN && +TOK_ATTR_COLSPEC == +ATTR_COLSPEC && +TOK_ATTR_COMPACT == +ATTR_COMPACT);
static_assert(+TOK_ATTR_COORDS == +ATTR_COORDS && +TOK_ATTR_CHECKED == +ATTR_CHECKED && +TOK_ATTR_DP == +ATTR_DP);
static_assert(+TOK_ATTR_ENCTYPE == +ATTR_ENCTYPE && +TOK_ATTR_HEIGHT == +ATTR_HEIGHT && +TOK_ATTR_HREF == +ATTR_HREF);
static_assert(+TOK_ATTR_HSPACE == +ATTR_HSPACE && +TOK_ATTR_ID == +ATTR_ID && +TOK_ATTR_ISMAP == +ATTR_ISMAP);
static_assert(+TOK_ATTR_LANG == +ATTR_LANG && +TOK_ATTR_MAXLENGTH == +ATTR_MAXLENGTH && +TOK_ATTR_METHODS == +ATTR_METHODS);
static_assert(+TOK_ATTR_METHOD == +ATTR_METHOD && +TOK_ATTR_MULTIPLE == +ATTR_MULTIPLE && +TOK_ATTR_N == +ATTR_N);
static_assert(+TOK_ATTR_NAME == +ATTR_NAME && +TOK_ATTR_NOFLOW == +ATTR_NOFLOW && +TOK_ATTR_NOHREF == +ATTR_NOHREF);
static_assert(+TOK_ATTR_NOSHADE == +ATTR_NOSHADE && +TOK_ATTR_NOWRAP == +ATTR_NOWRAP && +TOK_ATTR_PLAIN == +ATTR_PLAIN);
static_assert(+TOK_ATTR_PROMPT == +ATTR_PROMPT && +TOK_ATTR_REF == +ATTR_REF && +TOK_ATTR_REL == +ATTR_REL);
static_assert(+TOK_ATTR_REV == +ATTR_REV && +TOK_ATTR_ROWS == +ATTR_ROWS && +TOK_ATTR_ROWSPAN == +ATTR_ROWSPAN);
static_assert(+TOK_ATTR_SELECTED == +ATTR_SELECTED && +TOK_ATTR_SHAPE == +ATTR_SHAPE && +TOK_ATTR_SIZE == +ATTR_SIZE);
static_assert(+TOK_ATTR_SRC == +ATTR_SRC && +TOK_VAL_TEXTTOP == +VAL_TEXTTOP && +TOK_ATTR_TYPE == +ATTR_TYPE);
static_assert(+TOK_ATTR_UNITS == +ATTR_UNITS && +TOK_ATTR_URN == +ATTR_URN && +TOK_ATTR_USEMAP == +ATTR_USEMAP);
static_assert(+TOK_ATTR_VALIGN == +ATTR_VALIGN && +TOK_ATTR_VALUE == +ATTR_VALUE && +TOK_ATTR_VSPACE == +ATTR_VSPACE);
static_assert(+TOK_ATTR_WIDTH == +ATTR_WIDTH && +TOK_ATTR_WRAP == +ATTR_WRAP && +TOK_ATTR_GOPHER_TYPE == +ATTR_GOPHER_TYPE);
static_assert(+TOK_EMPTY_VALUE == +EMPTY_VALUE && +TOK_VALUE_WORD == +VALUE_WORD && +TOK_NUMBER == +NUMBER);
static_assert(+TOK_PERCENT == +PERCENT && +TOK_QUOTED == +QUOTED && +TOK_EMPTY_QUOTED == +EMPTY_QUOTED);
static_assert(+TOK_VAL_BASELINE == +VAL_BASELINE && +TOK_VAL_BOTTOM == +VAL_BOTTOM && +TOK_ATTR_BGCOLOR == +ATTR_BGCOLOR);
static_assert(+TOK_VAL_CHECKBOX == +VAL_CHECKBOX && +TOK_VAL_TEXT == +VAL_TEXT && +TOK_VAL_GET == +VAL_GET);
static_assert(+TOK_VAL_HIDDEN == +VAL_HIDDEN && +TOK_VAL_IMAGE == +VAL_IMAGE && +TOK_VAL_LEFT == +VAL_LEFT);
static_assert(+TOK_VAL_MIDDLE == +VAL_MIDDLE && +TOK_VAL_CENTER == +VAL_CENTER && +TOK_VAL_HORIZ == +VAL_HORIZ);
static_assert(+TOK_ATTR_LINK == +ATTR_LINK && +TOK_VAL_PASSWORD == +VAL_PASSWORD && +TOK_VAL_POST == +VAL_POST);
static_assert(+TOK_VAL_RADIO == +VAL_RADIO && +TOK_VAL_RESET == +VAL_RESET && +TOK_VAL_RIGHT == +VAL_RIGHT);
static_assert(+TOK_VAL_SUBMIT == +VAL_SUBMIT && +TOK_ATTR_TEXT == +ATTR_TEXT && +TOK_VAL_TOP == +VAL_TOP);
static_assert(+TOK_VAL_JUSTIFY == +VAL_JUSTIFY && +TOK_VAL_VERT == +VAL_VERT && +TOK_ATTR_VLINK == +ATTR_VLINK);
static_assert(+TOK_TEXTAREA_NEWLINE == +TEXTAREA_NEWLINE);

CHtmlParser::CHtmlParser() : m_pState(htmlpstate_new()) {
  if (!m_pState) AfxThrowMemoryException();
}

CHtmlParser::~CHtmlParser() { htmlpstate_delete(m_pState); }

void CHtmlParser::Reset() {
  htmlpstate* pState = htmlpstate_new();
  if (!pState) AfxThrowMemoryException();
  htmlpstate_delete(m_pState);
  m_pState = pState;
  m_bEnded = FALSE;
}

int CHtmlParser::Step() {
  if (m_bEnded) return 0;
  int token = NextToken();
  if (token < 0) token = 0;
  HTMLSTYPE value = token;
  if (htmlpush_parse(m_pState, token, &value, this) == YYPUSH_MORE) return 1;
  m_bEnded = TRUE;
  return 0;
}

const char* CHtmlParser::GetLexeme() {
  const char* pText = m_pLexer ? m_pLexer->YYText() : nullptr;
  return pText ? pText : "";
}

int CHtmlParser::NextToken() { return m_pLexer ? m_pLexer->NextToken() : 0; }

int CHtmlParser::GetErrorCount() const { return m_pState->yynerrs; }

CValueText CHtmlParser::TakeValue() { return m_pLexer ? m_pLexer->TakeValue() : CValueText(); }

int CHtmlParser::GetCharValue() const { return m_pLexer ? m_pLexer->GetCharValue() : 0; }
