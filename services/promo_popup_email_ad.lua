local deleteselected = true
local agree = true

-- Shows the OK box of the message, then gives the focus back to the address field.
local function Refuse(message)
  AdvertisementSetFocus('')
  DoModalString(AdvertisementPPNOK(message), 'popupok')
  AdvertisementSetFocus('emailedit')
end

MakeDialog{
  name = 'advertisement', w = kMax, h = kMax,
  Bitmap{
    name = 'bkgnd', image = '<bkgnd>', x = kCenter, y = kCenter, scale = _promo_Scale(1.0),
    Advertisement{
      w = kMax, h = kMax,
      Text{
        name = 'headline', font = _promo_HeadlineFont, doNotScale = true,
        label = '#' .. GetAdvertisementString('<ad_id>', 'headline'),
        flags = kHAlignCenter + kVAlignTop,
        x = _promo_Scale(<headline.x>), y = _promo_Scale(<headline.y>),
        w = _promo_Scale(<headline.w>), h = _promo_Scale(<headline.h>),
      },
      Text{
        name = 'subline', font = _promo_SublineFont, doNotScale = true,
        label = '#' .. GetAdvertisementString('<ad_id>', 'subline'),
        flags = kHAlignCenter + kVAlignTop,
        x = _promo_Scale(<subline.x>), y = _promo_Scale(<subline.y>),
        w = _promo_Scale(<subline.w>), h = _promo_Scale(<subline.h>),
      },
      Bitmap{
        name = 'nameeditbox', image = '<emailtextfield.background>',
        x = _promo_Scale(<emailtextfield.x>), y = _promo_Scale(<emailtextfield.y>),
        TextEdit{
          name = 'emailedit', doNotScale = true,
          label = GetAdvertisementString('<ad_id>', 'email.textfield'),
          enablewindow = 'enterok', clearinitial = deleteselected,
          font = { '<emailtextfield.font>', _promo_Scale(<emailtextfield.size>),
            <emailtextfield.color> },
          x = 6, y = 8, w = kMax - 10, h = _promo_Scale(60),
          flags = kVAlignCenter + kHAlignCenter, length = 120, autoshrink = true,
          ignore = '()\\"\'[],;:',
        },
      },
      Button{
        name = 'textfieldbutton', label = '# ',
        x = _promo_Scale(<emailtextfield.x>), y = _promo_Scale(<emailtextfield.y>),
        w = _promo_Scale(460), h = _promo_Scale(50),
        command = function() AdvertisementSetFocus('emailedit') end,
      },
      Button{
        name = 'agreement', type = kToggle,
        x = _promo_Scale(<checkbox.x>), y = _promo_Scale(<checkbox.y>),
        graphics = { '<checkbox.up>', '<checkbox.down>', '<checkbox.over>', '<checkbox.downover>' },
        command = function() agree = not agree end,
      },
      _promo_Button{
        name = 'agreementbutton', x = _promo_Scale(<agreement.x>), y = _promo_Scale(<agreement.y>),
        label = 'email.agreementtext', graphics = { '<agreement.up>', '<agreement.down>' },
        command = function() AdvertisementButton_appstore('<email.agreementlink>') end,
      },
-- {closebox.begin}
      _promo_Button{
        name = 'close', x = _promo_Scale(<closebox.x>), y = _promo_Scale(<closebox.y>),
        label = 'closebox.label', graphics = { '<closebox.up>', '<closebox.down>' },
        command = function()
          _promo_SubmitMetrics('Cancel_Upsell')
          PopModal('advertisement')
        end,
      },
-- {closebox.end}
-- {close.begin}
      _promo_Button{
        name = 'close', x = _promo_Scale(<close.x>), y = _promo_Scale(<close.y>),
        label = 'close.label', graphics = { '<close.up>', '<close.down>' },
        command = function()
          _promo_SubmitMetrics('Cancel_Upsell')
          PopModal('advertisement')
        end,
      },
-- {close.end}
-- {email.begin}
      _promo_Button{
        name = 'enterok', default = true,
        x = _promo_Scale(<submit.x>), y = _promo_Scale(<submit.y>),
        label = 'email.submit.label', graphics = { '<email.submit.up>', '<email.submit.down>' },
        command = function()
          local address = GetLabel('emailedit')
          if address == '' then
            Refuse('emptyemail')
          elseif not ServerIsValidEmail(address) then
            Refuse('invalidemail')
          else
            AdvertisementSetFocus('')
            local campaign = '<email.igaemail_id>' .. (agree and '_y' or '_n')
            ServerSubscribeEmail{ email = address, campaign = campaign }
            _promo_SubmitMetrics('Click_Upsell')
            PopModal('advertisement')
          end
        end,
      },
-- {email.end}
    },
  },
}
SetChecked('agreement', agree)
