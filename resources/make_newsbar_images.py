#!/usr/bin/env python3
"""Draws the news reader toolbar's own pictures, icons/newsbar-*.png (32 x 32,
transparent background, in the mail reader toolbar's style): Reply by Mail,
Find and Launch Binary Attachment. Run it in this folder."""

from make_mailreader_images import BLUE, DARK, GREEN, GREY, PAPER, Picture


def reply_mail(p):
    p.envelope(14)
    p.arrow(26, 6, 6, 6, GREEN)


def find(p):
    for y in range(3, 20):
        for x in range(3, 20):
            d = (x - 11) ** 2 + (y - 11) ** 2
            if 36 <= d <= 64:
                p.dot(x, y, DARK)
            elif d < 36:
                p.dot(x, y, PAPER)
    p.line(17, 17, 27, 27, BLUE, 3)


def launch(p):
    p.rect(4, 6, 22, 27, PAPER)
    for y in (11, 15, 19, 23):
        p.line(7, y, 18, y, GREY)
    p.arrow(14, 20, 28, 4, GREEN)


if __name__ == "__main__":
    for name, draw in [("replymail", reply_mail), ("find", find), ("launch", launch)]:
        picture = Picture()
        draw(picture)
        picture.png("icons/newsbar-%s.png" % name)
