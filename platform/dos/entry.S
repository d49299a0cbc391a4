// SPDX-License-Identifier: MIT
// The first bytes of ADVERT.COM, loaded at offset 100h of the program's
// segment with CS = DS = ES = SS already set by DOS.
//
// Before anything the 8086 lacks, the machine is checked: on one without an
// 80386 or a VGA the program says so on one line and ends with return code 1,
// the display left as it was.
#include "platform/display_combination.h"

        .code16

        // DOS: display string, terminate with a return code.
        .set    display_string, 0x09
        .set    terminate_unsupported, 0x4C01

        .section .entry, "ax"
        .globl  com_entry
com_entry:
        // Address the program's own data; ES too, for the string
        // instructions the compiler may generate.
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        cld

        // The processor, from FLAGS bits 12-15: an 8086 keeps them set, an
        // 80286 in real mode keeps them clear; an 80386 lets some change.
        pushf
        xorw    %ax, %ax
        pushw   %ax
        popf
        pushf
        popw    %cx             // FLAGS with 12-15 cleared
        movw    $0xF000, %ax
        pushw   %ax
        popf
        pushf
        popw    %ax             // FLAGS with 12-15 set
        popf
        cmpb    $0xF0, %ch
        jae     unsupported
        testb   $0xF0, %ah
        jz      unsupported

        // The display adapter: a VGA, with a colour or a monochrome display.
        movw    $ADVERT_READ_DISPLAY_COMBINATION, %ax
        int     $0x10
        cmpb    $ADVERT_DISPLAY_COMBINATION_SUPPORTED, %al
        jne     unsupported
        subb    $ADVERT_DISPLAY_VGA_MONO, %bl
        cmpb    $ADVERT_DISPLAY_VGA_COLOUR - ADVERT_DISPLAY_VGA_MONO, %bl
        ja      unsupported

        // The compiler addresses the stack through ESP: its upper half must
        // be clear.
        movzwl  %sp, %esp
        jmp     advert_start

unsupported:
        movw    $unsupported_message, %dx
        movb    $display_string, %ah
        int     $0x21
        movw    $terminate_unsupported, %ax
        int     $0x21

        .section .rodata.unsupported, "a"
unsupported_message:
        .ascii  "ADVERT needs an 80386 and a VGA.\r\n$"
