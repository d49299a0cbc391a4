// The first bytes of ADVERT.COM, loaded at offset 100h of the program's
// segment with CS = DS = ES = SS already set by DOS.
        .code16
        .section .entry, "ax"
        .globl  com_entry
com_entry:
        // Address the program's own data; ES too, for the string
        // instructions the compiler may generate.
        movw    %cs, %ax
        movw    %ax, %ds
        movw    %ax, %es
        cld
        // The compiler addresses the stack through ESP: its upper half must
        // be clear.
        movzwl  %sp, %esp
        jmp     advert_start
